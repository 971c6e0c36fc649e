#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "files/plain_common_file.h"
#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "shell/main_flow.h"
#include "shell/session_screen.h"
#include "shell/startup.h"
#include "shell/title_screen.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

// Every cell blank in white on black.
void expectClearedWhiteOnBlack(const TextScreen& s) {
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(test::rowText(s, row), std::string(80, ' ')) << "row " << row;
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(s.attrAt(row, col), test::attr(7, 0)) << row << "," << col;
    }
}

TEST(Initialise, PlainCommonFileSettingsAndLayout) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("  Harbor Lane Bakery", "\tCO1\\  "));
    HeadlessPlatform platform;
    platform.setToday({1992, 6, 15});
    Ui p(platform);
    initialise(p);
    EXPECT_FALSE(p.settings.extendedLayout);
    EXPECT_EQ(p.settings.lastSlot, 9);
    EXPECT_EQ(p.settings.listRows, 7);
    EXPECT_EQ(p.settings.companyName, "Harbor Lane Bakery");
    EXPECT_EQ(p.settings.dataPath, "CO1\\");
    EXPECT_EQ(p.settings.workingDate, 920615);
    EXPECT_EQ(p.settings.colours, ColourScheme::colour());
    EXPECT_EQ(p.console.currentColours, (ColourPair{1, 7}));
    EXPECT_EQ(p.settings.programVersion, "92.06.00");
    EXPECT_EQ(p.settings.releaseDate, "June, 1992");
    EXPECT_EQ(p.settings.lastPeriod, 12);
    EXPECT_EQ(p.settings.periodStart[3], 920401);
}

TEST(Initialise, QlbnkFileSelectsTheExtendedLayout) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), std::vector<uint8_t>(2200, 0));
    test::writeFile(dir.file("qlbnk.001"), "");
    HeadlessPlatform platform;
    Ui p(platform);
    initialise(p);
    EXPECT_TRUE(p.settings.extendedLayout);
    EXPECT_EQ(p.settings.lastSlot, 26);
    EXPECT_EQ(p.settings.listRows, 16);
}

TEST(Initialise, PlainRecordRoundTrip) {
    Settings s;
    s.companyName = "Pine Ridge Tool Supply";
    s.dataPath = "D:\\QLB\\CO2\\";
    s.workingDate = 921231;
    s.colours = ColourScheme::monochrome();
    s.periodStart[16] = 930101;
    s.lastPeriod = 16;
    Settings back;
    decodePlainCommonRecord(encodePlainCommonRecord(s), back);
    EXPECT_EQ(back.companyName, "Pine Ridge Tool Supply        ");
    EXPECT_EQ(back.dataPath, "D:\\QLB\\CO2\\         ");
    EXPECT_EQ(back.workingDate, 921231);
    EXPECT_EQ(back.colours, ColourScheme::monochrome());
    EXPECT_EQ(back.periodStart[16], 930101);
    EXPECT_EQ(back.lastPeriod, 16);
}

// A COMMON.DAT the program cannot use ends the run with its own message on a
// cleared screen and leaves the directory as it was.
TEST(Initialise, UnusableCommonFileEndsWithAMessage) {
    enum Kind { kMissing = -1, kDirectory = -2, kPipe = -3 };
    struct Case {
        const char* what;
        int size;  // a file of that many bytes, or a Kind
        bool extended;
        std::vector<std::string> lines;
    };
    const std::string kNothing = "Nothing was changed.";
    const std::vector<std::string> kNotFound = {
        "*ERROR* File Not Found - COMMON.DAT",
        "Start the program in the directory that holds the package's COMMON.DAT."};
    const std::vector<std::string> kIsDirectory = {"Error 75 opening file COMMON.DAT.",
                                                   "COMMON.DAT is a directory, not a file.  " + kNothing};
    const std::vector<std::string> kIsPipe = {"Error 75 opening file COMMON.DAT.",
                                              "COMMON.DAT is a pipe or a device, not a file.  " + kNothing};
    const Case cases[] = {
        {"missing", kMissing, false, kNotFound},
        {"missing, extended", kMissing, true, kNotFound},
        {"empty", 0, false, {"COMMON.DAT is too short to be a common control file (0 bytes, 432 needed).", kNothing}},
        {"short",
         431,
         false,
         {"COMMON.DAT is too short to be a common control file (431 bytes, 432 needed).", kNothing}},
        {"directory", kDirectory, false, kIsDirectory},
        {"directory, extended", kDirectory, true, kIsDirectory},
        {"pipe", kPipe, false, kIsPipe},
        {"pipe, extended", kPipe, true, kIsPipe},
    };
    for (const Case& c : cases) {
        ::alarm(20);  // an open that waits on the pipe would hang here
        test::TempDir dir;
        if (c.extended) test::writeFile(dir.file("QLBNK.001"), "");
        if (c.size >= 0)
            test::writeFile(dir.file("COMMON.DAT"), std::vector<uint8_t>(static_cast<size_t>(c.size), 'x'));
        if (c.size == kDirectory) ::mkdir(dir.file("COMMON.DAT").c_str(), 0755);
        if (c.size == kPipe) ::mkfifo(dir.file("COMMON.DAT").c_str(), 0644);
        HeadlessPlatform platform;
        const ProgramExit exit = runProgram(platform, "");
        ::alarm(0);
        EXPECT_EQ(exit.status, 1) << c.what;
        EXPECT_EQ(exit.lines, c.lines) << c.what;
        expectClearedWhiteOnBlack(platform.screen());
        if (c.size >= 0) {
            EXPECT_EQ(test::readFile(dir.file("COMMON.DAT")).size(), static_cast<size_t>(c.size)) << c.what;
        }
        if (c.size == kMissing) {
            EXPECT_FALSE(test::pathExists(dir.file("COMMON.DAT")));
        }
    }
}

TEST(Initialise, HugePlainCommonFileIsReadOnlyAsFarAsItsRecord) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("Harbor Lane Bakery", "CO1\\"));
    ASSERT_EQ(::truncate(dir.file("COMMON.DAT").c_str(), int64_t{8} << 30), 0);  // sparse
    HeadlessPlatform platform;
    Ui p(platform);
    const auto start = std::chrono::steady_clock::now();
    initialise(p);
    // Reading the whole file would take many seconds and 8 GiB of memory.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(p.settings.companyName, "Harbor Lane Bakery");
    EXPECT_EQ(p.settings.dataPath, "CO1\\");
}

class TitleScreenTest : public ::testing::Test {
protected:
    test::TempDir dir;
    HeadlessPlatform platform;
    Ui p{platform};
    void start(const std::string& tail) {
        test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("Harbor Lane Bakery", "CO1\\"));
        p.commandTail = tail;
        initialise(p);
        showTitleScreen(p);
    }
};

TEST_F(TitleScreenTest, ColourPalette) {
    start("");
    const TextScreen& s = platform.screen();
    EXPECT_EQ(test::rowText(s, 2, 4, 17), "quillbook plus");
    EXPECT_EQ(test::rowText(s, 3, 1, 19), std::string(18, '\xC4') + " ");
    // The picture (rows 2 to 7 from column 25) is drawn over the top bar.
    EXPECT_EQ(test::rowText(s, 5, 13, 24), std::string(12, '\xDB'));
    EXPECT_EQ(test::rowText(s, 5, 58, 69), std::string(12, '\xDB'));
    EXPECT_EQ(test::rowText(s, 12, 13, 69), "\xDB\xDB" + std::string(53, ' ') + "\xDB\xDB");
    EXPECT_EQ(test::rowText(s, 21, 13, 69), std::string(57, '\xDB'));
    EXPECT_EQ(test::rowText(s, 11, 35, 48), "Quillbook Plus");
    EXPECT_EQ(test::rowText(s, 13, 33, 50), "Payroll Tax Tables");
    EXPECT_EQ(test::rowText(s, 15, 37, 46), "June, 1992");
    EXPECT_EQ(test::rowText(s, 23, 12, 20), "V92.06.00");
    EXPECT_EQ(test::rowText(s, 24, 32, 52), "Press ENTER to begin.");
    EXPECT_EQ(test::rowText(s, 2, 25, 58), "\xF8" + std::string(32, ' ') + " ");
    const std::map<uint8_t, char> legend{{test::attr(14, 1), 'L'},
                                         {test::attr(4, 1), 'A'},
                                         {test::attr(2, 0), 'd'},
                                         {test::attr(0, 2), 'P'},
                                         {test::attr(7, 1), 'T'}};
    EXPECT_EQ(test::attrRow(s, 2, legend, 1, 60), "LLLLLLLLLLLLAAAAALLLLLLLd" + std::string(32, 'P') + "LLL");
    EXPECT_EQ(test::attrRow(s, 11, legend, 35, 48), std::string(14, 'T'));
    EXPECT_EQ(test::attrRow(s, 5, legend, 13, 24), std::string(12, 'L'));
}

TEST_F(TitleScreenTest, MonochromeOptionForcesTheMonochromePalette) {
    start("/m");
    const TextScreen& s = platform.screen();
    EXPECT_EQ(p.settings.colours, ColourScheme::monochrome());
    const std::map<uint8_t, char> legend{{test::attr(15, 0), 'L'}, {test::attr(7, 0), 'a'}, {test::attr(0, 7), 'P'}};
    EXPECT_EQ(test::attrRow(s, 2, legend, 1, 60), "LLLLLLLLLLLLaaaaaLLLLLLLa" + std::string(32, 'P') + "LLL");
    EXPECT_EQ(test::attrRow(s, 13, legend, 33, 50), std::string(18, 'a'));
}

TEST_F(TitleScreenTest, NoPictureOptionDrawsNothingAndDoesNotWait) {
    start("/nopic");
    EXPECT_EQ(p.optionText, "/NOPIC");
    EXPECT_EQ(test::rowText(platform.screen(), 13), std::string(80, ' '));
    waitToBegin(p);  // the script is empty: a wait would throw
}

TEST_F(TitleScreenTest, TwoOptionsSelectNothing) {
    start("/M /NOPIC");
    EXPECT_EQ(p.settings.colours, ColourScheme::colour());
    EXPECT_EQ(test::rowText(platform.screen(), 13, 33, 50), "Payroll Tax Tables");
}

TEST(MainFlow, EscAtTheTitleScreenCancels) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("Harbor Lane Bakery", "CO1\\"));
    HeadlessPlatform platform;
    platform.key(keys::kEsc,
                 [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 24, 32, 52), "Press ENTER to begin."); });
    const ProgramExit exit = runProgram(platform, "");
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.lines, (std::vector<std::string>{"Program cancelled by user", ""}));
    expectClearedWhiteOnBlack(platform.screen());
}

TEST(MainFlow, ATerminalThatHasGoneAwayEndsWithStatusOne) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("Harbor Lane Bakery", "CO1\\"));
    HeadlessPlatform platform;
    platform.check([](const TextScreen&) { throw TerminalGone(); });
    const ProgramExit exit = runProgram(platform, "");
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.lines, (std::vector<std::string>{"the terminal has gone away."}));
    expectClearedWhiteOnBlack(platform.screen());
}

TEST(SessionScreen, FrameWithTaxYearAndAnswers) {
    test::TempDir dir;
    test::writeFile(dir.file("COMMON.DAT"), test::plainCommonRecord("Harbor Lane Bakery", "CO1\\"));
    HeadlessPlatform platform;
    Ui p(platform);
    initialise(p);
    drawSessionScreen(p);
    const TextScreen& s = platform.screen();
    EXPECT_EQ(taxYearText(p), "(1992)");
    EXPECT_ROW(s, 1, " Quillbook Plus Payroll \xBA      Harbor Lane Bakery      \xBA        06/15/92        ");
    EXPECT_ROW(s, 2, std::string(31, ' ') + "PAYROLL TAX TABLES" + std::string(31, ' '));
    EXPECT_ROW(s, 3, "\xC9" + std::string(40, '\xCD') + "\xCB" + std::string(37, '\xCD') + "\xBB");
    EXPECT_ROW(s, 4, "\xBA Update FICA Rates and Limits [ ] (1992)\xBA Update Federal Tax Tables [ ] (1992)\xBA");
    EXPECT_EQ(s.charAt(4, 32), '[');
    EXPECT_EQ(s.charAt(4, 72), ']');
    EXPECT_ROW(s, 5,
               "\xCC\xCD\xCD\xCD\xCB" + std::string(8, '\xCD') + "\xCB" + std::string(27, '\xCD') + "\xCA" +
                   std::string(37, '\xCD') + "\xB9");
    for (int row = 6; row <= 21; ++row)
        EXPECT_ROW(s, row, "\xBA   \xBA" + std::string(8, ' ') + "\xBA" + std::string(65, ' ') + "\xBA");
    EXPECT_ROW(s, 22, "\xC8\xCD\xCD\xCD\xCA" + std::string(8, '\xCD') + "\xCA" + std::string(65, '\xCD') + "\xBC");
    const std::map<uint8_t, char> legend{{test::attr(0, 3), 't'}, {test::attr(14, 0), 'p'}, {test::attr(0, 7), 'f'}};
    EXPECT_EQ(test::attrRow(s, 1, legend), std::string(80, 't'));
    EXPECT_EQ(test::attrRow(s, 2, legend), std::string(80, 'p'));
    EXPECT_EQ(test::attrRow(s, 14, legend), std::string(80, 'f'));
    EXPECT_EQ(p.console.activeColours, p.console.currentColours);
}

}  // namespace
}  // namespace qlp
