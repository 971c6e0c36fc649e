#include "commands/print_tables.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "files/common_control_file.h"
#include "input/key_codes.h"
#include "printing/print_options.h"
#include "printing/tax_table_print.h"
#include "report/report_writer.h"
#include "report/tax_table_report.h"
#include "session/session_fixture.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;

CommandRun run(const std::vector<std::string>& arguments) { return test::runCommand(arguments); }

std::string fileText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Printer 1 as a company may set it up: a set-up and a mode text, a left and
// a top margin, a line end of its own and a short page.
Settings printerSettings() {
    Settings s;
    s.companyName = "Harbor Lane Bakery";
    s.dataPath = "CO1\\";
    s.workingDate = 920615;
    s.colours = ColourScheme::colour();
    s.lastPeriod = 12;
    PrinterSetup& printer = s.printers[1];
    printer.name = "Office";
    printer.portCode = 1;
    printer.pageLength = 30;
    printer.lastLine = 26;
    printer.setupText = "\x1b@";
    printer.lineEndText = "\n";
    s.printModes[2] = {3, 2,
                       "\x1b"
                       "E"};
    return s;
}

void writeExtendedCommon(const test::TempDir& dir, const Settings& settings) {
    test::writeFile(dir.file("COMMON.DAT"), encodeExtendedCommonFile(settings));
    test::writeFile(dir.file("QLBNK.DAT"), "");
}

// The interactive way: the session's Shift-F10, the options screen with a
// From/To range and the File: destination, back to the session and out.
std::string printedFromTheSession(const test::Installation& installation, int company, const std::string& from,
                                  const std::string& to) {
    HeadlessPlatform platform;
    if (company == 2) platform.key(keys::kDown);
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);  // company, FICA, federal
    platform.key(keys::kShiftF10).key('F').key(keys::kEnter).type(from).key(keys::kRight).type(to);
    platform.key(keys::kDown).key('F').key(keys::kEnter).type("SESSION").key(keys::kF10);
    platform.quietPolls(1 << 30);
    platform.key(keys::kEsc);  // leaves the session unsaved
    EXPECT_EQ(installation.run(platform).status, 0);
    EXPECT_EQ(platform.pendingKeys(), 0u);
    const std::string bytes = fileText(installation.dir.file("SESSION.PRN"));
    ::unlink(installation.dir.file("SESSION.PRN").c_str());
    return bytes;
}

TEST(PrintTablesCommand, WritesTheBytesOfTheOptionsScreensFileDestination) {
    test::Installation installation;
    installation.extended = true;
    installation.write();
    writeExtendedCommon(installation.dir, printerSettings());
    struct Case {
        int company;
        const char* version;
        const char* from;
        const char* to;
        const char* holds;  // a table of the company's version in the range
    };
    for (const Case c : {Case{1, "V26", "AZ", "CA", "AZ050492H"}, Case{2, "V25", "AZ", "CA", "AZ100492"},
                         Case{1, "V26", "WI040681", "", "WY010000"}}) {
        const std::string interactive = printedFromTheSession(installation, c.company, c.from, c.to);
        // Printed with printer 1's set-up text, and the tables of the company's version.
        ASSERT_EQ(interactive.substr(0, 2), "\x1b@");
        EXPECT_NE(interactive.find(c.holds), std::string::npos) << c.holds;
        const CommandRun r =
            run({"--print-tables", "--range", std::string(c.from) + ":" + c.to, "--company-version", c.version});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out == interactive) << c.version << " " << c.from << ":" << c.to << ": the bytes differ";
    }
}

// Every table, both versions: the command against the report with a file
// destination, on the same settings (none: the default printer 1).
TEST(PrintTablesCommand, AllTablesOfBothVersionsAsTheReportWritesThem) {
    for (const TaxFileVersion version : {TaxFileVersion::V26, TaxFileVersion::V25}) {
        test::ProgramRig rig;
        test::TempDir dir;
        rig.p.taxSet.version = version;
        fillCatalogueList(rig.p);
        PrintSelections s;
        s.toFile = true;
        s.deviceName = "ALL.PRN";
        const TaxTableReportResult result = printTaxTableReport(rig.p, s);
        EXPECT_EQ(result.tablesPrinted, 254);

        PrintTablesRequest request;
        request.version = version;
        std::string bytes, reason;
        DosFileSystem files;
        int error = 0;
        ASSERT_EQ(printTables(files, request, builtInCatalogue(), std::make_unique<StringOutput>(bytes), reason, error),
                  PrintTablesResult::Printed)
            << reason;
        EXPECT_TRUE(bytes == fileText(dir.file("ALL.PRN"))) << "version " << static_cast<int>(version);
        // The legacy company's percentages have three decimals.
        EXPECT_NE(bytes.find(version == TaxFileVersion::V26 ? "PLUS    4.90000" : "PLUS    4.900  "),
                  std::string::npos);
    }
}

TEST(PrintTablesCommand, PrinterSettingsShapeTheBytes) {
    test::TempDir dir;
    const CommandRun plain = run({"--print-tables", "--range", "FD01:FD01"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind(std::string(20, ' ') + "FD010392: FEDERAL WITHHOLDING - SINGLE", 0), 0u);
    EXPECT_NE(plain.out.find("\r\n"), std::string::npos);

    writeExtendedCommon(dir, printerSettings());
    const CommandRun set = run({"--print-tables", "--range", "FD01:FD01"});
    ASSERT_EQ(set.status, 0) << set.err;
    // Set-up and mode texts, the top margin's two lines, then the title
    // after the left margin; every line ends in the printer's line end.
    const std::string start =
        "\x1b@\x1b"
        "E    \n    \n   " +
        std::string(20, ' ') + "FD010392: FEDERAL WITHHOLDING - SINGLE";
    EXPECT_EQ(set.out.substr(0, start.size()), start);
    EXPECT_EQ(set.out.find("\r\n"), std::string::npos);
    EXPECT_NE(set.out.find("\n      47,450.00     999,999.99       9,961.00 PLUS   31.00000     47,450.00 \n"),
              std::string::npos);
}

TEST(PrintTablesCommand, ADamagedCommonFileIsRefused) {
    test::TempDir dir;
    test::writeFile(dir.file("QLBNK.DAT"), "");
    test::writeFile(dir.file("COMMON.DAT"), std::vector<uint8_t>(300, 0));
    CommandRun r = run({"--print-tables", "--output", dir.file("OUT.PRN")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qlptax: COMMON.DAT is too short to be a common control file (300 bytes, 1547 needed).\n");
    EXPECT_FALSE(test::pathExists(dir.file("OUT.PRN")));

    ::unlink(dir.file("QLBNK.DAT").c_str());  // the plain layout: 432 bytes
    r = run({"--print-tables"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qlptax: COMMON.DAT is too short to be a common control file (300 bytes, 432 needed).\n");
    EXPECT_EQ(r.out, "");
}

// A COMMON.DAT that is no file is refused as the session refuses it, in
// either layout, and nothing is printed; none at all is the defaults.
TEST(PrintTablesCommand, ACommonFileThatIsNoFileIsRefused) {
    const struct {
        const char* kind;
        const char* reason;
    } cases[] = {{"fifo", "COMMON.DAT is a pipe or a device, not a file"},
                 {"directory", "COMMON.DAT is a directory, not a file"},
                 {"link to /dev/zero", "COMMON.DAT is a pipe or a device, not a file"}};
    for (const bool extended : {true, false}) {
        for (const auto& c : cases) {
            test::TempDir dir;
            if (extended) test::writeFile(dir.file("QLBNK.DAT"), "");
            const std::string path = dir.file("COMMON.DAT");
            const std::string kind = c.kind;
            const int made = kind == "fifo"        ? ::mkfifo(path.c_str(), 0600)
                             : kind == "directory" ? ::mkdir(path.c_str(), 0700)
                                                   : ::symlink("/dev/zero", path.c_str());
            ASSERT_EQ(made, 0) << c.kind;
            const CommandRun r = run({"--print-tables", "--range", "FD01:FD01"});
            EXPECT_EQ(r.status, 1) << c.kind;
            EXPECT_EQ(r.err, std::string("qlptax: ") + c.reason + "\n") << c.kind;
            EXPECT_EQ(r.out, "") << c.kind;
        }
    }
}

TEST(PrintTablesCommand, OutputFileIsReplacedWholeAndNeverATaxFile) {
    test::TempDir dir;
    test::writeFile(dir.file("OLD.PRN"), std::string("an older report"));
    CommandRun r = run({"--print-tables", "--range", "WI:WJ", "--output", dir.file("OLD.PRN")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fileText(dir.file("OLD.PRN")), run({"--print-tables", "--range", "WI:WJ"}).out);

    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());
    r = run({"--print-tables", "--output", dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("it is a payroll tax table file"), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), test::currentLayoutFile());

    // A range without a table writes nothing at all.
    r = run({"--print-tables", "--range", "XA:XB", "--output", dir.file("NONE.PRN")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qlptax: no tables selected, please try a different range\n");
    EXPECT_FALSE(test::pathExists(dir.file("NONE.PRN")));
}

TEST(PrintTablesCommand, RangeTextsAsTheOptionsScreenTakesThem) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
    } cases[] = {{"AL:AM", "AL", "AM"}, {" WI01 : WI04 ", "WI01", "WI04"}, {"WI:", "WI", "ZZZZ"}, {":CA", "", "CA"}};
    for (const auto& c : cases) {
        PrintTablesRequest request;
        std::string error;
        ASSERT_TRUE(parseTableRange(c.text, request, error)) << c.text;
        EXPECT_EQ(request.fromCode, c.from) << c.text;
        EXPECT_EQ(request.toCode, c.to) << c.text;
    }
    // An empty From is all tables, as on the screen.
    test::TempDir dir;
    EXPECT_EQ(run({"--print-tables", "--range", ":CA"}).out, run({"--print-tables"}).out);
}

}  // namespace
}  // namespace qlp
