// The table commands through the real binary: arguments from the shell,
// output on the real standard streams, and the exit status the shell sees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "commands/authoring_fixtures.h"
#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

std::string inProcess(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    runTableCommand(arguments, out, err);
    return out.str();
}

TEST(TableCommandsBinary, ShowAndExportWriteWhatTheCommandsDo) {
    test::TempDir dir;
    test::writeFile("PRTAX.DAT", test::currentLayoutFile());
    test::writeFile("OLD.DAT", test::legacyLayoutFile());

    const test::BinaryRun show = test::runBinary("--drive C=. --show PRTAX.DAT");
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, inProcess({"--show", "PRTAX.DAT"}));
    EXPECT_EQ(show.err, "");

    const test::BinaryRun exported = test::runBinary("--export OLD.DAT --format csv --output old.csv");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    const std::vector<uint8_t> csv = test::readFile("old.csv");
    EXPECT_EQ(std::string(csv.begin(), csv.end()), inProcess({"--export", "OLD.DAT", "--format", "csv"}));

    const test::BinaryRun missing = test::runBinary("--export NONE.DAT");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "qlptax: NONE.DAT: cannot read it: no such file\n");
    EXPECT_EQ(missing.out, "");
}

TEST(TableCommandsBinary, DiffExitsZeroOneOrTwo) {
    test::TempDir dir;
    std::vector<uint8_t> changed = test::currentLayoutFile();
    test::putInt32(changed, test::kCurrentSlot1Percent2, 1600000);
    test::writeFile("A.DAT", test::currentLayoutFile());
    test::writeFile("B.DAT", changed);

    EXPECT_EQ(test::runBinary("--diff A.DAT A.DAT").status, 0);
    const test::BinaryRun differ = test::runBinary("--diff A.DAT B.DAT");
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out, "--- A.DAT\n+++ B.DAT\nSLOT 1 (FD010392), BRACKET 2, PLUS: 15.00000 -> 16.00000\n");
    const test::BinaryRun trouble = test::runBinary("--diff A.DAT NONE.DAT");
    EXPECT_EQ(trouble.status, 2);
    EXPECT_EQ(trouble.err, "qlptax: NONE.DAT: cannot read it: no such file\n");
    const test::BinaryRun usage = test::runBinary("--diff A.DAT");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "qlptax: --diff needs two files\nTry 'qlptax --help' for more information.\n");
}

TEST(TableCommandsBinary, DiffThatCannotWriteItsLinesSaysSoAndExitsTwo) {
    // Standard output on a full disk: the differences are lost, and the
    // status must not say that they were written.
    test::TempDir dir;
    std::vector<uint8_t> changed = test::currentLayoutFile();
    test::putInt32(changed, test::kCurrentSlot1Percent2, 1600000);
    test::writeFile("A.DAT", test::currentLayoutFile());
    test::writeFile("B.DAT", changed);
    test::writeFile("x1.dat", test::builtInDataText());
    test::writeFile("user.dat", test::userCatalogueText());
    for (const char* files : {"A.DAT B.DAT", "x1.dat user.dat"}) {
        const std::string line = std::string("'") + QLPTAX_BINARY + "' --diff " + files + " >/dev/full 2>stderr.txt";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << files;
        EXPECT_EQ(WEXITSTATUS(status), 2) << files;
        const std::vector<uint8_t> err = test::readFile("stderr.txt");
        EXPECT_EQ(std::string(err.begin(), err.end()), "qlptax: cannot write to standard output\n") << files;
    }
    // Nothing to write, nothing lost.
    EXPECT_EQ(std::system((std::string("'") + QLPTAX_BINARY + "' --diff x1.dat x1.dat >/dev/full").c_str()), 0);
}

TEST(TableCommandsBinary, HelpListsTheTableCommands) {
    test::TempDir dir;
    const test::BinaryRun help = test::runBinary("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--show FILE", "--export FILE", "--export-builtin", "--diff FILE1 FILE2", "--output OUT", "--format json|csv",
          "--print-tables", "--range FROM:TO", "--company-version V26|V25", "--catalogue FILE"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("--diff: 0 the files hold the same tables, 1 they differ, 2 a file could\nnot be read."),
              std::string::npos)
        << help.out;
}

TEST(TableCommandsBinary, PrintTablesWithACatalogueFile) {
    test::TempDir dir;
    test::writeFile("user.dat", test::userCatalogueText());
    const test::BinaryRun printed =
        test::runBinary("--print-tables --catalogue user.dat --range WI04:WI04 --output wi.prn");
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "");
    const std::vector<uint8_t> bytes = test::readFile("wi.prn");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("WI040681: WISCONSIN WITHHOLDING"), std::string::npos);
    EXPECT_NE(text.find("PLUS    5.00000"), std::string::npos);
    const test::BinaryRun toStdout = test::runBinary("--catalogue=user.dat --print-tables --range WI04:WI04");
    EXPECT_EQ(toStdout.out, text);

    // A malformed catalogue stops the commands and the session alike, before
    // anything starts (the session would need a terminal).
    const std::string bad = test::withLine(test::userCatalogueText(), 5, "\"92.06.00");
    test::writeFile("bad.dat", bad);
    for (const char* arguments : {"--catalogue bad.dat --export-builtin", "--catalogue bad.dat /NOPIC"}) {
        const test::BinaryRun refused = test::runBinary(arguments);
        EXPECT_EQ(refused.status, 1) << arguments;
        EXPECT_EQ(refused.err, "qlptax: bad.dat: line 5: unterminated text\n") << arguments;
        EXPECT_EQ(refused.out, "");
    }
}

TEST(TableCommandsBinary, AuthoringCommandsThroughTheShell) {
    test::TempDir dir;
    ASSERT_EQ(std::system((std::string("'") + QLPTAX_DEMO_TOOL + "' demo >/dev/null").c_str()), 0);
    // An export imported into a new file is the company's file again, and
    // the catalogue option reaches every command.
    EXPECT_EQ(test::runBinary("--export demo/CO2/PRTAX.DAT --output co2.json").status, 0);
    const test::BinaryRun imported = test::runBinary("--import co2.json --into NEW.DAT");
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(test::readFile("NEW.DAT"), test::readFile("demo/CO2/PRTAX.DAT"));
    EXPECT_EQ(test::runBinary("--check NEW.DAT").status, 0);
    EXPECT_EQ(test::runBinary("--export-builtin --format=catalogue --output start.dat").status, 0);
    const test::BinaryRun outdated = test::runBinary("--catalogue start.dat --outdated NEW.DAT");
    EXPECT_EQ(outdated.status, 0) << outdated.out << outdated.err;
    EXPECT_NE(outdated.out.find("SLOT 3 (AZ010492): same as the 1992 catalogue\n"), std::string::npos) << outdated.out;

    const test::BinaryRun withhold = test::runBinary("--withhold FD01 --wage=500 --period weekly --allowances 1");
    EXPECT_EQ(withhold.status, 0) << withhold.err;
    EXPECT_NE(withhold.out.find("\nWITHHELD: 63.67 weekly\n"), std::string::npos) << withhold.out;

    // A file of neither kind, and a command without its target.
    const test::BinaryRun bad = test::runBinary("--check co2.json");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("qlptax: co2.json: neither a payroll tax table file nor a catalogue file (", 0), 0u)
        << bad.err;
    const test::BinaryRun usage = test::runBinary("--import co2.json");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err,
              "qlptax: --import needs --into PRTAX.DAT, the company file to write\nTry 'qlptax --help' for more "
              "information.\n");
}

// The real binary on its own stack: the catalogue export checks clean, also
// with a note followed by a long run of blank lines (which once overflowed
// the stack), and the exit status tells errors from warnings.
TEST(TableCommandsBinary, CheckStatusesThroughTheShell) {
    test::TempDir dir;
    ASSERT_EQ(test::runBinary("--export-builtin --format catalogue --output start.dat").status, 0);
    const test::BinaryRun clean = test::runBinary("--check start.dat");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "clean\n");
    const std::vector<uint8_t> start = test::readFile("start.dat");
    test::writeFile("blanks.dat",
                    "# Not cumulative: OR01H,\n" + std::string(30000, '\n') + std::string(start.begin(), start.end()));
    const test::BinaryRun blanks = test::runBinary("--check blanks.dat");
    EXPECT_EQ(blanks.status, 0) << blanks.err;
    EXPECT_EQ(blanks.out, "clean\n");

    TaxTableSet set = test::cleanSet(TaxFileVersion::V26, {"WI01"});
    set.ficaRate1 = 7510;
    test::writeFile("WARN.DAT", test::fileOf(set));
    set.slots[3].exemption = -1;
    test::writeFile("ERROR.DAT", test::fileOf(set));
    const test::BinaryRun warned = test::runBinary("--check WARN.DAT");
    EXPECT_EQ(warned.status, 0);
    EXPECT_TRUE(warned.out.ends_with("0 errors, 1 warning\n")) << warned.out;
    const test::BinaryRun failed = test::runBinary("--check ERROR.DAT");
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.ends_with("1 error, 1 warning\n")) << failed.out;
}

}  // namespace
}  // namespace qlp
