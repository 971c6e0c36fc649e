// The real program in a real terminal: qlptax runs in a detached tmux
// session of 80 x 25 on a private server, keys go in with send-keys and the
// screen comes back with capture-pane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "platform/headless_platform.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using e2e::CommandResult;
using e2e::fileText;
using e2e::run;
using e2e::TmuxSession;

constexpr const char* kTitlePrompt = "Press ENTER to begin.";

// Title screen, Enter, the company list, Enter: the update session on the
// first company with the cursor in the FICA question.
void openSession(TmuxSession& t) {
    t.startProgram();
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
}

// On to the code column of the first state slot (screen row 6).
void toFirstTableSlot(TmuxSession& t) {
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Federal")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Enter the table number.")) << t.screen();
    ASSERT_TRUE(t.waitForCursor({6, 6})) << t.screen();
}

TEST(EndToEnd, TitleScreenThenEscapeCancels) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startProgram();
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    const std::string title = t.screen();
    // Code page 437 lines and blocks as Unicode, in DOS colours: bright
    // foregrounds as the bright colours (SGR 90-97), backgrounds as 40-47.
    EXPECT_NE(title.find("\u250C"), std::string::npos) << title;
    EXPECT_NE(title.find("\u2588"), std::string::npos) << title;
    const std::string coloured = t.screenWithColours();
    EXPECT_TRUE(std::regex_search(coloured, std::regex("\033\\[9[0-7]m"))) << "no bright colours in the pane";
    EXPECT_TRUE(std::regex_search(coloured, std::regex("\033\\[4[0-7]m"))) << "no background colours in the pane";

    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
    const std::string after = t.everything();
    EXPECT_NE(after.find("Program cancelled by user"), std::string::npos) << after;
    EXPECT_EQ(after.find(kTitlePrompt), std::string::npos) << "the program's screen was left behind:\n" << after;
}

// Standard output into a file: refused with one line on the terminal, and
// the file receives nothing.
TEST(EndToEnd, OutputIntoAFileIsRefused) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startShell(std::string("'") + QLPTAX_BINARY + "' > screen.out; echo \"EXIT-STATUS $?\"");
    EXPECT_EQ(t.exitStatus(), 1) << t.everything();
    EXPECT_NE(t.everything().find("qlptax: standard output is not a terminal; qlptax runs in a terminal"),
              std::string::npos)
        << t.everything();
    EXPECT_EQ(fileText(t.demo() + "/screen.out"), "");
}

// An error on the way out goes to standard error, with the program's name,
// after the terminal has been given back (so it stays on the user's screen).
TEST(EndToEnd, ErrorLinesGoToStandardErrorAfterTheTerminalIsRestored) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const std::string program = std::string("env LANG=C.UTF-8 '") + QLPTAX_BINARY + "'";
    t.startShell("mkdir -p elsewhere && cd elsewhere && " + program + " 2>errors.txt; echo \"FIRST $?\"; " + program +
                 "; echo \"EXIT-STATUS $?\"");
    EXPECT_EQ(t.exitStatus(), 1) << t.everything();
    const std::string lines =
        "qlptax: *ERROR* File Not Found - COMMON.DAT\n"
        "qlptax: Start the program in the directory that holds the package's COMMON.DAT.\n";
    EXPECT_EQ(fileText(t.demo() + "/elsewhere/errors.txt"), lines);
    const std::string after = t.everything();
    EXPECT_NE(after.find("FIRST 1"), std::string::npos) << after;
    EXPECT_NE(after.find(lines), std::string::npos) << after;
}

TEST(EndToEnd, EnterDrawsTheSessionFrameWithTheTitleLine) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startProgram();
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    EXPECT_NE(t.row(1).find("Quillbook Plus Payroll"), std::string::npos) << t.screen();
    EXPECT_NE(t.row(1).find("Harbor Lane Bakery"), std::string::npos) << t.screen();
    EXPECT_NE(t.row(2).find("PAYROLL TAX TABLES"), std::string::npos) << t.screen();
    EXPECT_EQ(t.row(3).rfind("\u2554", 0), 0u) << t.screen();  // ╔ in column 1
    EXPECT_NE(t.screen().find("Pine Ridge Tool Supply"), std::string::npos);
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("WI010681: WISCONSIN WITHHOLDING - SINGLE, 0")) << t.screen();
    EXPECT_NE(t.row(24).find("F10 Save"), std::string::npos) << t.screen();
}

TEST(EndToEnd, ShiftF3AsksBeforeDeletingATable) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
    t.keys({"S-F3"});
    ASSERT_TRUE(t.waitForText("Press ENTER to delete highlighted table.")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("delete highlighted") == std::string::npos; }))
        << t.screen();
    EXPECT_NE(t.row(6).find("WI010681: WISCONSIN"), std::string::npos) << t.screen();
}

TEST(EndToEnd, MacroRecordedWithCtrlRPlaysWithAltKey) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
    t.keys({"C-r"});
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return t.row(2).substr(12, 4) == "KEY?"; })) << t.screen();
    t.keys({"q"});
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return t.row(2).substr(12, 4) == "REC "; })) << t.screen();
    t.keys({"Down", "Down", "C-r"});
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return t.row(2).substr(12, 4) == "    "; })) << t.screen();
    ASSERT_TRUE(t.waitForCursor({8, 6})) << t.screen();

    // The recording, byte for byte: two keys of 128 + the Down scan code.
    const std::string macro = fileText(t.demo() + "/CO1/MACRO.Q");
    EXPECT_EQ(macro, std::string("\x02\x00\xD0\xD0\x00", 5));

    t.keys({"M-q"});
    EXPECT_TRUE(t.waitForCursor({10, 6})) << "Alt-Q did not play the macro\n" << t.screen();
    EXPECT_EQ(t.row(2).substr(12, 4), "    ") << "PLAY stayed on";
}

TEST(EndToEnd, F1ShowsHelpForTheField) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
    t.keys({"F1"});
    ASSERT_TRUE(t.waitForText("HELP")) << t.screen();
    EXPECT_NE(t.screen().find("Shift-F3 deletes the table"), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("HELP") == std::string::npos; })) << t.screen();
    EXPECT_NE(t.row(6).find("WI010681: WISCONSIN"), std::string::npos) << t.screen();
}

TEST(EndToEnd, PrintARangeToTheViewerAndToAFileThenSave) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
    const std::string before = fileText(t.demo() + "/CO1/PRTAX.DAT");
    // A change the session holds while printing.
    t.keys({"Down", "Down", "Down", "Down"});
    ASSERT_TRUE(t.waitForCursor({10, 6})) << t.screen();
    t.keys({"M", "N", "0", "2", "Enter"});
    ASSERT_TRUE(t.waitForText("MN020192: MINNESOTA WITHHOLDING - MARRIED")) << t.screen();

    // Wisconsin to the screen: the report viewer, paged through.
    t.keys({"S-F10"});
    ASSERT_TRUE(t.waitForText("Use arrow keys to select options.")) << t.screen();
    t.keys({"F", "Enter", "W", "I", "Right", "W", "I", "0", "4", "Down", "S", "F10"});
    ASSERT_TRUE(t.waitForText("VIEW TAX TABLE REPORT")) << t.screen();
    EXPECT_NE(t.screen().find("WI010681: WISCONSIN WITHHOLDING"), std::string::npos) << t.screen();
    t.keys({"PgDn"});
    ASSERT_TRUE(t.waitForText("WI030681")) << t.screen();
    t.keys({"End"});
    ASSERT_TRUE(t.waitForText("WI040681")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForText("F10 Save")) << t.screen();
    // The viewed report is gone, and the next screen report asks nothing.
    EXPECT_FALSE(test::pathExists(t.demo() + "/REPORT.OUT"));
    t.keys({"S-F10"});
    ASSERT_TRUE(t.waitForText("Use arrow keys to select options.")) << t.screen();
    t.keys({"F", "Enter", "W", "I", "Right", "W", "I", "0", "1", "Down", "S", "F10"});
    ASSERT_TRUE(t.waitForText("VIEW TAX TABLE REPORT")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForText("F10 Save")) << t.screen();
    EXPECT_FALSE(test::pathExists(t.demo() + "/REPORT.OUT"));

    // The same range to a file; the screen stays, the choices are new.
    t.keys({"S-F10"});
    ASSERT_TRUE(t.waitForText("Use arrow keys to select options.")) << t.screen();
    t.keys({"F", "Enter", "W", "I", "Right", "W", "I", "0", "4", "Down", "F", "Enter", "w", "i", "s", "c", "F10"});
    ASSERT_TRUE(t.waitForText("F10 Save")) << t.screen();
    const std::string printed = fileText(t.demo() + "/wisc.PRN");
    EXPECT_NE(printed.find("WI040681: WISCONSIN WITHHOLDING"), std::string::npos);
    EXPECT_EQ(printed.find("MN01"), std::string::npos);

    // Saving after printing records the change made before it, and nothing
    // else: FICA and the other slots are as they were.
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Tax table changes have been recorded")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
    const std::string after = fileText(t.demo() + "/CO1/PRTAX.DAT");
    TaxTableSet was, is;
    ASSERT_EQ(decodeTaxFileV26(std::vector<uint8_t>(before.begin(), before.end()), was), TaxFileStatus::Read);
    ASSERT_EQ(decodeTaxFileV26(std::vector<uint8_t>(after.begin(), after.end()), is), TaxFileStatus::Read);
    EXPECT_EQ(is.slots[7].name.substr(0, 8), "MN020192");
    is.slots[7] = was.slots[7];
    is.tableCount = was.tableCount;
    for (int slot = 1; slot <= kSlotCount; ++slot) is.slots[slot].note = was.slots[slot].note;
    EXPECT_EQ(is, was);
}

TEST(EndToEnd, InstallATableAndSave) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
    const std::string before = fileText(t.demo() + "/CO1/PRTAX.DAT");
    EXPECT_EQ(before.find("MN020192"), std::string::npos);
    t.keys({"Down", "Down", "Down", "Down"});
    ASSERT_TRUE(t.waitForCursor({10, 6})) << t.screen();
    t.keys({"M", "N", "0", "2", "Enter"});
    ASSERT_TRUE(t.waitForText("MN020192: MINNESOTA WITHHOLDING - MARRIED")) << t.screen();
    EXPECT_NE(t.row(10).find("MN020192"), std::string::npos) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Tax table changes have been recorded")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
    EXPECT_NE(fileText(t.demo() + "/CO1/PRTAX.DAT").find("MN020192"), std::string::npos);
}

TEST(EndToEnd, SmallTerminalShowsANoticeUntilResized) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startProgram();
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    t.tmux({"resize-window", "-t", "e2e", "-x", "70", "-y", "20"});
    ASSERT_TRUE(t.waitForText("needs a screen of 80 x 25")) << t.screen();
    EXPECT_NE(t.screen().find("This one is 70 x 20."), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find(kTitlePrompt), std::string::npos);
    t.tmux({"resize-window", "-t", "e2e", "-x", "80", "-y", "25"});
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    EXPECT_EQ(t.screen().find("needs a screen"), std::string::npos) << t.screen();
    // Everything is back, not just the cells that changed meanwhile.
    EXPECT_NE(t.screen().find("V92.06.00"), std::string::npos) << t.screen();
    EXPECT_NE(t.row(3).find("\u250C"), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
}

// A window that cannot be made larger: Esc or Ctrl-C at the notice ends the
// run as a terminal that went away does (status 1, nothing saved) and gives
// the terminal back in its own modes.
TEST(EndToEnd, SmallTerminalNoticeIsLeftWithEscOrCtrlC) {
    SKIP_WITHOUT_TMUX();
    for (const char* key : {"Escape", "C-c"}) {
        TmuxSession t;
        const std::string before = fileText(t.demo() + "/CO1/PRTAX.DAT");
        t.startShell(
            std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY +
            "'; echo \"EXIT-STATUS $?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e icanon -e -echo -e echo;"
            " echo SHELL-DONE");
        ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
        ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
        t.keys({"W", "I", "0", "4", "Enter"});
        ASSERT_TRUE(t.waitForText("WI040681")) << t.screen();

        t.tmux({"resize-window", "-t", "e2e", "-x", "60", "-y", "20"});
        ASSERT_TRUE(t.waitForText("needs a screen of 80 x 25")) << t.screen();
        EXPECT_NE(t.screen().find("Esc or Ctrl-C ends the program without saving."), std::string::npos) << t.screen();
        t.keys({key});
        ASSERT_TRUE(t.waitForText("SHELL-DONE")) << key << "\n" << t.everything();
        EXPECT_EQ(t.exitStatus(), 1) << key << "\n" << t.everything();
        const std::string after = t.everything();
        EXPECT_NE(after.find("the screen was too small; nothing was saved."), std::string::npos) << after;
        EXPECT_EQ(after.find("needs a screen of 80 x 25"), std::string::npos) << "the notice was left behind:\n"
                                                                              << after;
        std::istringstream lines(after);
        std::vector<std::string> modes;
        for (std::string line; std::getline(lines, line);) {
            if (line == "icanon" || line == "-icanon" || line == "echo" || line == "-echo") modes.push_back(line);
        }
        EXPECT_EQ(modes, (std::vector<std::string>{"icanon", "echo"})) << key << "\n" << after;
        EXPECT_EQ(fileText(t.demo() + "/CO1/PRTAX.DAT"), before) << key;
    }
}

TEST(EndToEnd, TerminationSignalLeavesTheTerminalSane) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    // A job started with & reads /dev/null unless told otherwise.
    t.startShell(std::string("env LANG=C.UTF-8 ") + QLPTAX_BINARY +
                 " </dev/tty & echo $! > qlptax.pid; wait; stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e icanon "
                 "-e -echo -e echo;"
                 " echo SHELL-DONE");
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    const int pid = std::stoi(fileText(t.demo() + "/qlptax.pid"));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t.waitForText("SHELL-DONE")) << t.screen();
    const std::string after = t.everything();
    EXPECT_EQ(after.find(kTitlePrompt), std::string::npos) << "the program's screen was left behind:\n" << after;
    // Line editing and echo are back on.
    std::istringstream lines(after);
    std::vector<std::string> modes;
    for (std::string line; std::getline(lines, line);) {
        if (line == "icanon" || line == "-icanon" || line == "echo" || line == "-echo") modes.push_back(line);
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"icanon", "echo"})) << after;
}

// The voluntary context switches of a process so far: each is a sleep that
// ended, so a process blocked in a read gains none.
long voluntarySwitches(int pid) {
    std::istringstream status(fileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:")) return std::atol(line.c_str() + line.find(':') + 1);
    }
    return -1;
}

// A terminal that cannot tell its lock keys (anything but the Linux console):
// waiting for a key on the session screen wakes the program up never.
TEST(EndToEnd, WaitingOnTheSessionScreenNeverWakesUp) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startShell(std::string("echo $$ > qlptax.pid; exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY + "'");
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
    const int pid = std::stoi(fileText(t.demo() + "/qlptax.pid"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = voluntarySwitches(pid);
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Polling at 4 a second would have woken it six times.
    EXPECT_LE(voluntarySwitches(pid) - before, 1);
    t.keys({"Escape"});
}

// The legacy company from start to end: choose it in the company list, answer
// the federal question, install one table by code and one from the list, save,
// and read the company's file back.
TEST(EndToEnd, LegacyCompanyInstallsByCodeAndFromTheListAndSaves) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startProgram();
    ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    t.keys({"Down", "Enter"});
    ASSERT_TRUE(t.waitForText("Pine Ridge Tool Supply")) << t.screen();
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Do you want to update federal tables.")) << t.screen();
    t.keys({"Y", "Enter"});
    ASSERT_TRUE(t.waitForText("Enter the table number.")) << t.screen();
    // The demo's legacy company holds two state tables: go to the third slot.
    t.keys({"Down", "Down"});
    ASSERT_TRUE(t.waitForCursor({8, 6})) << t.screen();
    t.keys({"R", "I", "0", "2", "Enter"});
    ASSERT_TRUE(t.waitForText("RI020392")) << t.screen();
    ASSERT_TRUE(t.waitForCursor({9, 6})) << t.screen();
    t.keys({"F6"});
    ASSERT_TRUE(t.waitForText("TAX TABLE LIST")) << t.screen();
    t.keys({"V", "T"});
    ASSERT_TRUE(t.waitForText("SEARCH: VT_")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("VT010492")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Tax table changes have been recorded")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();

    TaxTableSet set;
    const std::vector<uint8_t> bytes = test::readFile(t.demo() + "/CO2/PRTAX.DAT");
    ASSERT_EQ(decodeTaxFileV25(bytes, set), TaxFileStatus::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "PRTAX.V25");
    EXPECT_EQ(set.tableCount, 6);
    EXPECT_EQ(set.slots[1].name, "FD010392: FEDERAL WITHHOLDING - SINGLE");
    EXPECT_EQ(set.slots[1].brackets[4].percent, 31000);  // 31 % in three decimals
    EXPECT_EQ(set.slots[5].name.substr(0, 9), "RI020392:");
    EXPECT_EQ(set.slots[6].name.substr(0, 9), "VT010492:");
    // The legacy form as the catalogue installs it: three-decimal percentages.
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet.version = TaxFileVersion::V25;
    const TableFind ri02 = findBuiltInTable(p, "RI02", "");
    ASSERT_TRUE(ri02.found());
    installBuiltInTable(p, 5, ri02.table);
    for (int k = 1; k <= kLegacyBrackets; ++k)
        EXPECT_EQ(set.slots[5].brackets[k], p.taxSet.slots[5].brackets[k]) << "bracket " << k;
    EXPECT_EQ(set.slots[5].wageBasis, p.taxSet.slots[5].wageBasis);
}

// The report viewer in the real terminal: a report of 60 lines, paged with
// PgDn and End, and left with Esc; the file stays.
TEST(EndToEnd, ReportViewerPagesThroughABrowseFile) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    std::string report;
    for (int k = 1; k <= 60; ++k) {
        std::string line = "REPORT LINE " + std::to_string(k) + " ";
        line.resize(78, '.');
        report += line + "\r\n";
    }
    test::writeFile(t.demo() + "/REPORT.OUT", report);
    auto rowStarts = [&](int row, const std::string& text) { return t.row(row).rfind(text, 0) == 0; };
    t.startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_VIEW_TOOL +
                 "' REPORT.OUT; echo \"EXIT-STATUS $?\"");
    ASSERT_TRUE(t.waitForText("VIEW TAX TABLE REPORT")) << t.screen();
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return rowStarts(3, "REPORT LINE 2 ."); })) << t.screen();
    EXPECT_TRUE(rowStarts(22, "REPORT LINE 21 .")) << t.screen();
    EXPECT_NE(t.row(23).find("ESC = Exit"), std::string::npos) << t.screen();
    t.keys({"PageDown"});
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return rowStarts(3, "REPORT LINE 22 ."); })) << t.screen();
    t.keys({"End"});
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return rowStarts(22, "REPORT LINE 60 ."); })) << t.screen();
    EXPECT_TRUE(rowStarts(3, "REPORT LINE 41 .")) << t.screen();
    t.keys({"Escape"});
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();
    EXPECT_TRUE(test::pathExists(t.demo() + "/REPORT.OUT"));
}

// The numbers of the sample report's lines in a printer's output, in order.
std::vector<int> sampleLineNumbers(const std::string& output) {
    std::vector<int> numbers;
    for (size_t at = output.find("  LINE "); at != std::string::npos; at = output.find("  LINE ", at + 1))
        numbers.push_back(std::atoi(output.c_str() + at + 7));
    return numbers;
}

// The report writer in the real terminal: the demo installation sets up no
// printer, so printer 2 is "not set up" and the report goes to LPT1:, sent
// to a file; F10 during
// printing, ENTER to go on, F10 again and ESC to stop. No line is lost or
// repeated, and the page is ejected.
TEST(EndToEnd, ReportWriterCancelAndContinueOnAPrinter) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const std::string out = t.demo() + "/lpt1.prn";
    t.startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_PRINT_TOOL +
                 "' --pause 150 --device LPT1=" + out + " 2 40; echo \"EXIT-STATUS $?\"");
    ASSERT_TRUE(t.waitForText("Printer number 2 not set up.")) << t.screen();
    EXPECT_TRUE(t.waitForText("Using default of LPT1:")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Press F10 to cancel printing.")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Print cancel was selected.")) << t.screen();
    EXPECT_TRUE(t.waitForText("Press ESC to cancel printing.  ENTER = Continue.")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor([](const std::string& s) {
        return s.find("Print cancel was selected.") == std::string::npos;
    })) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Print cancel was selected.")) << t.screen();
    t.keys({"Escape"});
    EXPECT_EQ(t.exitStatus(), 3) << t.everything();
    EXPECT_NE(t.everything().find("print-sample: cancelled"), std::string::npos) << t.everything();

    const std::string printed = fileText(out);
    const std::vector<int> numbers = sampleLineNumbers(printed);
    ASSERT_FALSE(numbers.empty());
    EXPECT_LT(numbers.size(), 40u * 40);  // stopped before the end
    for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i) + 1) << "line " << i;
    EXPECT_EQ(printed.back(), '\f');
}

// A printer that cannot be opened: ESC in the error box gives up the report
// and the program goes on to its own end.
TEST(EndToEnd, ReportWriterOpenFailureCancelled) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    t.startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_PRINT_TOOL +
                 "' --device LPT2=/no/such/dir/lpt2.prn LPT2:; echo \"EXIT-STATUS $?\"");
    ASSERT_TRUE(t.waitForText("Printer error 68 - Device unavailable.")) << t.screen();
    EXPECT_TRUE(t.waitForText("Please correct the problem and press ENTER.")) << t.screen();
    t.keys({"Enter"});  // tried again: still not there
    ASSERT_TRUE(t.waitForText("Printer error 68 - Device unavailable.")) << t.screen();
    t.keys({"Escape"});
    EXPECT_EQ(t.exitStatus(), 3) << t.everything();
    EXPECT_NE(t.everything().find("print-sample: cancelled"), std::string::npos) << t.everything();
}

}  // namespace
}  // namespace qlp

namespace qlp {
namespace {

// True once a process has ended (gone, or a zombie nobody has reaped yet),
// waiting up to five seconds for it.
bool processEnds(int pid) {
    for (int i = 0; i < 500; ++i) {
        const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A SIGTERM or SIGHUP while the report goes to a command: the command and
// what it started end with the program instead of living on without it.
TEST(EndToEnd, PrintCommandEndsWithTheProgram) {
    SKIP_WITHOUT_TMUX();
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        TmuxSession t;
        const std::string script = t.demo() + "/spooler";
        test::writeFile(script, "#!/bin/sh\necho $$ > command.pid\nsleep 60 &\necho $! > helper.pid\nwait\n");
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        t.startShell(std::string("echo $$ > program.pid; exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_PRINT_TOOL +
                     "' --pause 200 --device 'LPT1=|" + script + "' 1 40");
        ASSERT_TRUE(t.waitForText("Press F10 to cancel printing.")) << t.screen();
        for (int i = 0; i < 500 && fileText(t.demo() + "/helper.pid").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int command = std::atoi(fileText(t.demo() + "/command.pid").c_str());
        const int helper = std::atoi(fileText(t.demo() + "/helper.pid").c_str());
        ASSERT_GT(command, 0);
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(std::stoi(fileText(t.demo() + "/program.pid")), sig), 0);
        ASSERT_TRUE(t.waitForEnd()) << t.screen();
        EXPECT_TRUE(processEnds(command));
        EXPECT_TRUE(processEnds(helper));
    }
}

// Two sessions of the real program on one company, in two terminals of one
// tmux server: the second is told the tables are in use until the first has
// saved, then works on what the first wrote, and both installs are in the file.
TEST(EndToEnd, TwoSessionsOnOneCompanyKeepBothUpdates) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));

    const std::string program =
        std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY + "'; echo \"EXIT-STATUS $?\"";
    ASSERT_EQ(t.tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "second", "-c", t.demo(), "sh", "-c", program})
                  .status,
              0);
    // With the lines scrolled off: the exit status scrolls up when the pane ends.
    auto second = [&] { return t.tmux({"capture-pane", "-p", "-S", "-", "-t", "second"}).output; };
    auto secondKeys = [&](std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"send-keys", "-t", "second"});
        t.tmux(keys);
    };
    auto secondShows = [&](const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            if (second().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    };
    ASSERT_TRUE(secondShows(kTitlePrompt)) << second();
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("CHOOSE A COMPANY")) << second();
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("Files are currently in use by another user.")) << second();
    EXPECT_NE(second().find("Press ENTER to retry or ESC to cancel."), std::string::npos) << second();

    // The first installs MN02 in slot 7 and saves.
    t.keys({"Down", "Down", "Down", "Down"});
    ASSERT_TRUE(t.waitForCursor({10, 6})) << t.screen();
    t.keys({"M", "N", "0", "2", "Enter"});
    ASSERT_TRUE(t.waitForText("MN020192: MINNESOTA WITHHOLDING - MARRIED")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Tax table changes have been recorded")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();

    // The second tries again, gets in, sees MN02 and installs AL01 in slot 8.
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("Do you wish to update the fica rates")) << second();
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("Federal")) << second();
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("MN020192")) << second();
    secondKeys({"Down", "Down", "Down", "Down", "Down", "A", "L", "0", "1", "Enter"});
    ASSERT_TRUE(secondShows("AL010291: ALABAMA")) << second();
    secondKeys({"F10"});
    ASSERT_TRUE(secondShows("Tax table changes have been recorded")) << second();
    secondKeys({"Enter"});
    ASSERT_TRUE(secondShows("EXIT-STATUS 0")) << second();

    TaxTableSet saved;
    const std::string bytes = fileText(t.demo() + "/CO1/PRTAX.DAT");
    ASSERT_EQ(decodeTaxFileV26(std::vector<uint8_t>(bytes.begin(), bytes.end()), saved), TaxFileStatus::Read);
    EXPECT_EQ(saved.slots[7].name.substr(0, 8), "MN020192");
    EXPECT_EQ(saved.slots[8].name.substr(0, 8), "AL010291");
    EXPECT_EQ(saved.slots[5].name.substr(0, 8), "MN010192");
}

// A hang-up or a termination signal while the report viewer shows the
// screen report: the program ends as the signal ends a program (the shell's
// status 128 + its number), and REPORT.OUT goes with it.
TEST(EndToEnd, ASignalInTheViewerTakesTheScreenReportAlong) {
    SKIP_WITHOUT_TMUX();
    for (const int sig : {SIGHUP, SIGTERM}) {
        TmuxSession t;
        t.startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY +
                     "' </dev/tty & echo $! > qlptax.pid; wait $!; echo \"EXIT-STATUS $?\"");
        ASSERT_TRUE(t.waitForText(kTitlePrompt)) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
        ASSERT_NO_FATAL_FAILURE(toFirstTableSlot(t));
        t.keys({"S-F10"});
        ASSERT_TRUE(t.waitForText("Use arrow keys to select options.")) << t.screen();
        t.keys({"F", "Enter", "W", "I", "Right", "W", "I", "0", "4", "Down", "S", "F10"});
        ASSERT_TRUE(t.waitForText("VIEW TAX TABLE REPORT")) << t.screen();
        ASSERT_TRUE(test::pathExists(t.demo() + "/REPORT.OUT"));
        ASSERT_EQ(::kill(std::stoi(fileText(t.demo() + "/qlptax.pid")), sig), 0);
        ASSERT_TRUE(t.waitForText("EXIT-STATUS")) << t.screen();
        EXPECT_NE(t.everything().find("EXIT-STATUS " + std::to_string(128 + sig)), std::string::npos) << t.everything();
        EXPECT_FALSE(test::pathExists(t.demo() + "/REPORT.OUT")) << sig;
    }
}

// The real program's --import while a session of the company is open in a
// terminal: refused with one line, the file untouched; once the session has
// ended, the same import goes ahead.
TEST(EndToEnd, AnImportIsRefusedWhileASessionIsOpen) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const std::string file = t.demo() + "/CO1/PRTAX.DAT";
    const std::string exported = t.demo() + "/co1.json";
    ASSERT_EQ(run({QLPTAX_BINARY, "--export", file, "--output", exported}).status, 0);
    ASSERT_NO_FATAL_FAILURE(openSession(t));
    const std::string before = fileText(file);
    const std::string import = std::string("'") + QLPTAX_BINARY + "' --import '" + exported + "' --into '" + file +
                               "' 2>&1; echo \"STATUS $?\"";
    const CommandResult refused = run({"sh", "-c", import});
    EXPECT_NE(refused.output.find(": in use: a session of this company (or another import) has it open; nothing "
                                  "imported\nSTATUS 1\n"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 2) << refused.output;
    EXPECT_EQ(fileText(file), before);

    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_NE(run({"sh", "-c", import}).output.find("STATUS 0"), std::string::npos);
}

}  // namespace
}  // namespace qlp
