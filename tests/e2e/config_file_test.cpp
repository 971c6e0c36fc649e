// The configuration files with the real program in a real terminal: a
// system file (its path given by QLPTAX_SYSTEM_CONFIG) and a user file in a
// temporary XDG_CONFIG_HOME, under the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "test_support.h"

namespace qlp {
namespace {

using e2e::fileText;
using e2e::run;
using e2e::TmuxSession;

// Writes the two files into the session's folder; the user's sends LPT1 to
// LPT1.TXT over the system's SYSTEM.TXT.
struct ConfigFiles {
    explicit ConfigFiles(const TmuxSession& t, const std::string& userText = "")
        : system(t.demo() + "/system.conf"), xdg(t.demo() + "/xdg") {
        ::mkdir(xdg.c_str(), 0755);
        ::mkdir((xdg + "/qlptax").c_str(), 0755);
        test::writeFile(system, "[devices]\nLPT1 = " + t.demo() + "/SYSTEM.TXT\n[screen]\ncolours = /M\n");
        test::writeFile(
            xdg + "/qlptax/config",
            userText.empty() ? "# this clerk's printer\n[devices]\nLPT1 = " + t.demo() + "/LPT1.TXT\n" : userText);
    }
    std::string command(const std::string& options) const {
        return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 QLPTAX_SYSTEM_CONFIG='" + system + "' XDG_CONFIG_HOME='" + xdg + "' '" +
               QLPTAX_BINARY + "' " + options + "; echo \"EXIT-STATUS $?\"";
    }
    std::string system;
    std::string xdg;
};

// From the title screen to the session, Shift-F10 and F10: every table to
// the printer, then Esc leaves.
void printAllTables(TmuxSession& t) {
    ASSERT_TRUE(t.waitForText("Press ENTER to begin.")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
    t.keys({"S-F10"});
    ASSERT_TRUE(t.waitForText("F10 = Start printing.")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates", 30000)) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
}

TEST(ConfigFileEndToEnd, TheUserFilesPrinterPrintsThere) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const ConfigFiles files(t);
    t.startShell(files.command(""));
    // The system file's colours: the monochrome title screen (no colour
    // but the default) under the user file's printer.
    ASSERT_TRUE(t.waitForText("Press ENTER to begin.")) << t.screen();
    EXPECT_EQ(t.screenWithColours().find("\x1b[44m"), std::string::npos) << "blue on a monochrome title screen";
    ASSERT_NO_FATAL_FAILURE(printAllTables(t));
    EXPECT_NE(fileText(t.demo() + "/LPT1.TXT").find("AL010291: ALABAMA WITHHOLDING"), std::string::npos);
    EXPECT_FALSE(test::pathExists(t.demo() + "/SYSTEM.TXT"));
}

TEST(ConfigFileEndToEnd, TheCommandLineOverridesBothFiles) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const ConfigFiles files(t);
    t.startShell(files.command("--device LPT1=" + t.demo() + "/MINE.TXT /C"));
    ASSERT_TRUE(t.waitForText("Press ENTER to begin.")) << t.screen();
    EXPECT_NE(t.screenWithColours().find("\x1b[44m"), std::string::npos) << "/C gives the blue title screen";
    ASSERT_NO_FATAL_FAILURE(printAllTables(t));
    EXPECT_NE(fileText(t.demo() + "/MINE.TXT").find("AL010291: ALABAMA WITHHOLDING"), std::string::npos);
    EXPECT_FALSE(test::pathExists(t.demo() + "/LPT1.TXT"));
    EXPECT_FALSE(test::pathExists(t.demo() + "/SYSTEM.TXT"));
}

TEST(ConfigFileEndToEnd, AMalformedLineStopsTheProgramBeforeAnyScreen) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const ConfigFiles files(t, "[devices]\nLPT1 /tmp/printer.txt\n");
    t.startShell(files.command(""));
    EXPECT_EQ(t.exitStatus(), 2) << t.everything();
    // Joined: the line is wider than the terminal.
    const std::string all = t.tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "e2e"}).output;
    EXPECT_NE(all.find("qlptax: " + files.xdg + "/qlptax/config:2: not a [section], a NAME = VALUE line"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("Press ENTER to begin."), std::string::npos) << all;
    EXPECT_EQ(all.find("Quillbook"), std::string::npos) << all;
}

// The files' year feeds the same choice of tables as --year: the command
// line's --year or --catalogue stands in for it, and a year no update has is
// named with its file and line.
TEST(ConfigFileEndToEnd, TheYearSettingChoosesTheTaxUpdate) {
    test::TempDir dir;
    const std::string system = dir.file("system.conf");
    const auto withhold = [&](const std::vector<std::string>& options) {
        std::vector<std::string> words = {"env", "QLPTAX_SYSTEM_CONFIG=" + system, "XDG_CONFIG_HOME=" + dir.path(),
                                          QLPTAX_BINARY};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {"--withhold", "FD01", "--wage", "1000", "--period", "weekly"});
        const e2e::CommandResult result = e2e::run(words);
        return result.status == 0 ? result.output.substr(0, result.output.find(':'))
                                  : "status " + std::to_string(result.status);
    };
    test::writeFile(system, "[tables]\nyear = 2026\n");
    EXPECT_EQ(withhold({}), "FD010126");
    EXPECT_EQ(withhold({"--year", "1992"}), "FD010392");
    EXPECT_EQ(run({QLPTAX_BINARY, "--export-builtin", "--format", "catalogue", "--output", dir.file("c.dat")}).status,
              0);
    EXPECT_EQ(withhold({"--catalogue", dir.file("c.dat")}), "FD010392");

    test::writeFile(system, "# an update not installed\n[tables]\nyear = 1993\n");
    EXPECT_EQ(withhold({}), "status 2");
    const e2e::CommandResult unknown =
        e2e::run({"sh", "-c", "QLPTAX_SYSTEM_CONFIG='" + system + "' '" + QLPTAX_BINARY + "' --list-codes 2>&1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output.rfind("qlptax: " + system + ":3: year 1993: no tax update of that year is installed", 0),
              0u)
        << unknown.output;
}

}  // namespace
}  // namespace qlp
