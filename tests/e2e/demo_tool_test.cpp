// The demo tool as a shell runs it: its options, usage errors, and the
// refusal to write over an installation that is already there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace qlp {
namespace {

struct DemoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs qlptax-demo in the current folder with fixed arguments (words the
// test writes, given to the shell as they are).
DemoRun runDemo(const std::string& arguments) {
    const std::string command = std::string("'") + QLPTAX_DEMO_TOOL + "' " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    DemoRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto out = test::readFile("out.txt");
    const auto err = test::readFile("err.txt");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

TEST(DemoTool, HelpAndVersionGoToStandardOutputAndWriteNothing) {
    test::TempDir dir;
    for (const char* option : {"-h", "--help"}) {
        const DemoRun run = runDemo(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_NE(run.out.find("--force"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "") << option;
        // Laid out as qlptax --help: the usage first, a blank line, what it
        // does; the options in the same columns.
        EXPECT_EQ(run.out.rfind("Usage: qlptax-demo [OPTION]... DIR\n\nWrites a demo installation", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\n  -h, --help            show this text and exit\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--device LPT1=LPT1.TXT"), std::string::npos) << run.out;
    }
    const std::string qlptaxHelp = "'" + std::string(QLPTAX_BINARY) + "' --help >out.txt";
    ASSERT_EQ(std::system(qlptaxHelp.c_str()), 0);
    const auto help = test::readFile("out.txt");
    const std::string programHelp(help.begin(), help.end());
    EXPECT_EQ(programHelp.rfind("Usage: qlptax [OPTION]...", 0), 0u) << programHelp;
    EXPECT_NE(programHelp.find("\n  -h, --help            show this text and exit\n"), std::string::npos);
    for (const char* option : {"-V", "--version"}) {
        const DemoRun run = runDemo(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "qlptax-demo 92.06.00");
        EXPECT_NE(run.out.find("Copyright"), std::string::npos) << run.out;
    }
    // Nothing but the captured output: no folder named after an option.
    EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"err.txt", "out.txt"}));
}

TEST(DemoTool, UsageErrorsEndWithStatusTwoAndTheHelpHint) {
    test::TempDir dir;
    for (const char* arguments : {"", "books --bogus", "books other", "--extended"}) {
        const DemoRun run = runDemo(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err.rfind("qlptax-demo: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("\nTry 'qlptax-demo --help' for more information.\n"), std::string::npos) << run.err;
        EXPECT_FALSE(test::pathExists(dir.file("books"))) << arguments;
    }
}

// Each of these makes a folder an installation; the refusal names it and the
// option, and leaves every byte where it was.
TEST(DemoTool, RefusesToWriteOverAnInstallationUnlessForced) {
    for (const char* existing : {"COMMON.DAT", "control.dat", "CO1"}) {
        test::TempDir dir;
        ::mkdir(dir.file("books").c_str(), 0755);
        if (std::string(existing) == "CO1") {
            ::mkdir(dir.file("books/CO1").c_str(), 0755);
        } else {
            test::writeFile(dir.file(std::string("books/") + existing), "the company's own");
        }
        const auto before = test::entriesOf(dir.file("books"));
        const DemoRun refused = runDemo("books");
        EXPECT_EQ(refused.status, 1) << existing;
        EXPECT_EQ(refused.err, std::string("qlptax-demo: books/") + existing +
                                   " already exists: give --force to write the demo over it\n");
        EXPECT_EQ(test::entriesOf(dir.file("books")), before) << existing;
        if (std::string(existing) != "CO1") {
            EXPECT_EQ(test::readFile(dir.file(std::string("books/") + existing)), test::bytesOf("the company's own"));
        }

        const DemoRun forced = runDemo("books --force");
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_TRUE(test::pathExists(dir.file("books/CO1/PRTAX.DAT"))) << existing;
    }
}

TEST(DemoTool, WritesIntoANewOrEmptyFolder) {
    test::TempDir dir;
    ::mkdir(dir.file("empty").c_str(), 0755);
    for (const char* arguments : {"new/books", "empty --extended"}) {
        const DemoRun run = runDemo(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Demo installation written to"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("qlptax --device LPT1=LPT1.TXT"), std::string::npos) << run.out;
    }
    EXPECT_TRUE(test::pathExists(dir.file("new/books/CONTROL.DAT")));
    EXPECT_TRUE(test::pathExists(dir.file("empty/QLBNK.DAT")));
}

}  // namespace
}  // namespace qlp
