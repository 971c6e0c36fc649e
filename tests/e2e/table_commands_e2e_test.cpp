// The table commands through the real binary: arguments from the shell,
// output on the real standard streams, and the exit status the shell sees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs qlptax with the arguments (words without quotes, relative to the
// current directory) in the shell.
BinaryRun runBinary(const std::string& arguments) {
    BinaryRun r;
    const std::string line = std::string("'") + QLPTAX_BINARY + "' " + arguments + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(line.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto text = [](const char* name) {
        const std::vector<uint8_t> bytes = test::readFile(name);
        return std::string(bytes.begin(), bytes.end());
    };
    r.out = text("stdout.txt");
    r.err = text("stderr.txt");
    return r;
}

std::string inProcess(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    runTableCommand(arguments, out, err);
    return out.str();
}

TEST(TableCommandsBinary, ShowAndExportWriteWhatTheCommandsDo) {
    test::TempDir dir;
    test::writeFile("PRTAX.DAT", test::currentLayoutFile());
    test::writeFile("OLD.DAT", test::legacyLayoutFile());

    const BinaryRun show = runBinary("--drive C=. --show PRTAX.DAT");
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, inProcess({"--show", "PRTAX.DAT"}));
    EXPECT_EQ(show.err, "");

    const BinaryRun exported = runBinary("--export OLD.DAT --format csv --output old.csv");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    const std::vector<uint8_t> csv = test::readFile("old.csv");
    EXPECT_EQ(std::string(csv.begin(), csv.end()), inProcess({"--export", "OLD.DAT", "--format", "csv"}));

    const BinaryRun missing = runBinary("--export NONE.DAT");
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

    EXPECT_EQ(runBinary("--diff A.DAT A.DAT").status, 0);
    const BinaryRun differ = runBinary("--diff A.DAT B.DAT");
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out, "--- A.DAT\n+++ B.DAT\nSLOT 1 (FD010392), BRACKET 2, PLUS: 15.00000 -> 16.00000\n");
    const BinaryRun trouble = runBinary("--diff A.DAT NONE.DAT");
    EXPECT_EQ(trouble.status, 2);
    EXPECT_EQ(trouble.err, "qlptax: NONE.DAT: cannot read it: no such file\n");
    const BinaryRun usage = runBinary("--diff A.DAT");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "qlptax: --diff needs two files\nTry 'qlptax --help' for more information.\n");
}

TEST(TableCommandsBinary, HelpListsTheTableCommands) {
    test::TempDir dir;
    const BinaryRun help = runBinary("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--show FILE", "--export FILE", "--export-builtin", "--diff FILE1 FILE2", "--output OUT", "--format json|csv",
                               "--print-tables", "--range FROM:TO", "--company-version V26|V25", "--catalogue FILE"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("--diff: 0 the files hold the same tables, 1 they differ, 2 a file could\nnot be read."), std::string::npos) << help.out;
}

TEST(TableCommandsBinary, PrintTablesWithACatalogueFile) {
    test::TempDir dir;
    test::writeFile("user.dat", test::userCatalogueText());
    const BinaryRun printed = runBinary("--print-tables --catalogue user.dat --range WI04:WI04 --output wi.prn");
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "");
    const std::vector<uint8_t> bytes = test::readFile("wi.prn");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("WI040681: WISCONSIN WITHHOLDING"), std::string::npos);
    EXPECT_NE(text.find("PLUS    5.00000"), std::string::npos);
    const BinaryRun toStdout = runBinary("--catalogue=user.dat --print-tables --range WI04:WI04");
    EXPECT_EQ(toStdout.out, text);

    // A malformed catalogue stops the commands and the session alike, before
    // anything starts (the session would need a terminal).
    const std::string bad = test::withLine(test::userCatalogueText(), 5, "\"92.06.00");
    test::writeFile("bad.dat", bad);
    for (const char* arguments : {"--catalogue bad.dat --export-builtin", "--catalogue bad.dat /NOPIC"}) {
        const BinaryRun refused = runBinary(arguments);
        EXPECT_EQ(refused.status, 1) << arguments;
        EXPECT_EQ(refused.err, "qlptax: bad.dat: line 5: unterminated text\n") << arguments;
        EXPECT_EQ(refused.out, "");
    }
}

}  // namespace
}  // namespace qlp
