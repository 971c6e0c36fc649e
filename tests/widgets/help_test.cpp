#include "widgets/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::attr;
using test::rowText;

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string over(std::string row, int col, const std::string& text) {
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
    return row;
}

TEST(HelpHeader, ExactAndFamilyHeaders) {
    struct Case {
        const char* line;
        const char* topic;
        bool matches;
    } cases[] = {
        {"%FED", "FED", true},
        {"%FED ", "FED", false},
        {"%FEDX", "FED", false},
        {"FED", "FED", false},
        {"%fed", "FED", false},
        {"%PRINT ALL 1 3", "PRINT 1 1 3", true},
        {"%PRINT ALL 1 3", "PRINT 2 1 3", true},
        {"%PRINT ALL 1 3", "PRINT 1 1 4", false},
        {"%PRINT ALL 1 3", "PRINX 1 1 3", false},
        {"%ALL 1 3", "PRINT 1 3", true},  // "ALL" at position 2: only the last four characters count
        {"ALL 1 3", "PRINT 1 3", false},  // not a header
        {"%TAXALL", "TAX", false},
        {"%EDIT ALL MODE", "EDIT MODE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpHeaderMatches(c.line, c.topic), c.matches) << "'" << c.line << "' for '" << c.topic << "'";
}

TEST(HelpText, TopicBoundariesSharedHeadersAndLimits) {
    std::vector<std::string> text;
    const std::vector<std::string> fed = {"%FICA", "fica text", "%FED", "one", "", "three", "%TABLE", "table text"};
    ASSERT_TRUE(findHelpText(fed, "FED", text));
    EXPECT_EQ(text, (std::vector<std::string>{"one", "", "three"}));
    ASSERT_TRUE(findHelpText(fed, "TABLE", text));
    EXPECT_EQ(text, (std::vector<std::string>{"table text"}));
    EXPECT_FALSE(findHelpText(fed, "NONE", text));
    EXPECT_TRUE(text.empty());

    const std::vector<std::string> shared = {"%FICA", "%FED", "shared text", "%OTHER", "other"};
    ASSERT_TRUE(findHelpText(shared, "FICA", text));
    EXPECT_EQ(text, (std::vector<std::string>{"shared text"}));
    ASSERT_TRUE(findHelpText(shared, "FED", text));
    EXPECT_EQ(text, (std::vector<std::string>{"shared text"}));

    std::vector<std::string> long20 = {"%LONG"};
    for (int i = 1; i <= 20; ++i) long20.push_back("line " + std::to_string(i));
    long20[3] = std::string(75, 'x');
    ASSERT_TRUE(findHelpText(long20, "LONG", text));
    ASSERT_EQ(text.size(), 12u);
    EXPECT_EQ(text[0], "line 1");
    EXPECT_EQ(text[11], "line 12");
    EXPECT_EQ(text[2], std::string(68, 'x'));

    // A header with nothing after it.
    ASSERT_TRUE(findHelpText({"%A", "a", "%LAST"}, "LAST", text));
    EXPECT_TRUE(text.empty());
}

class HelpWindowTest : public ::testing::Test {
protected:
    HelpWindowTest() : p(platform) {
        p.console.currentColours = {1, 7};
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                p.screen().put(row, col, static_cast<uint8_t>('a' + (row + 3 * col) % 26),
                               static_cast<uint8_t>((row * col) % 127));
        std::memcpy(before, p.screen().memory(), TextScreen::kBytes);
        setFkey(p.keyboard, FunctionKey::F1, true, "Help");
        setFkey(p.keyboard, FunctionKey::F10, true, "Save");
        flagsBefore = p.keyboard.fkeys.enabled;
    }

    std::string background(int row) const {
        std::string text;
        for (int col = 1; col <= 80; ++col) text += static_cast<char>(before[((row - 1) * 80 + col - 1) * 2]);
        return text;
    }

    // The help window rows for a frame from `top` to `bottom`: shadow
    // columns 3 to 74 one row lower, window columns 5 to 76.
    std::string frameRow(int row, int top, int bottom) const {
        std::string text = background(row);
        if (row == top + 1) text = over(text, 3, "\xC9" + std::string(70, '\xCD') + "\xBB");
        if (row > top + 1 && row < bottom + 1) text = over(text, 3, "\xBA" + std::string(70, ' ') + "\xBA");
        if (row == bottom + 1) text = over(text, 3, "\xC8" + std::string(70, '\xCD') + "\xBC");
        if (row == top) text = over(over(text, 5, "\xC9" + std::string(70, '\xCD') + "\xBB"), 37, "\xAE HELP \xAF");
        if (row > top && row < bottom) text = over(text, 5, "\xBA" + std::string(70, ' ') + "\xBA");
        if (row == bottom)
            text = over(over(text, 5, "\xC8" + std::string(70, '\xCD') + "\xBC"), 34, "\xAE Press ESC. \xAF");
        return text;
    }

    void expectRestored() {
        EXPECT_EQ(std::memcmp(before, p.screen().memory(), TextScreen::kBytes), 0)
            << "the screen under the help window changed";
        EXPECT_EQ(p.keyboard.fkeys.enabled, flagsBefore);
        EXPECT_EQ(p.console.activeColours, p.console.currentColours);
        EXPECT_EQ(p.console.windows.windowDepth, 0);
        EXPECT_EQ(platform.pendingKeys(), 0u);
    }

    test::TempDir dir;
    HeadlessPlatform platform;
    Ui p;
    uint8_t before[TextScreen::kBytes];
    std::array<bool, 21> flagsBefore{};
};

TEST_F(HelpWindowTest, TwelveLinesOfATwentyLineTopic) {
    std::vector<std::string> lines = {"%OTHER", "not this", "%LONG"};
    for (int i = 1; i <= 20; ++i) lines.push_back("Line " + std::to_string(i) + " of the long topic.");
    lines[4] = std::string(60, '-') + "0123456789ABCDE";  // 75 characters: cut to 68
    test::writeFile(dir.file("QLPTAX.HLP"), crlf(lines));
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        // n = 12: frame on rows 8 to 22, text on rows 9 to 20 from column 7.
        for (int row = 7; row <= 24; ++row) {
            std::string expected = frameRow(row, 8, 22);
            if (row >= 9 && row <= 20)
                expected = over(expected, 7, lines[static_cast<size_t>(row - 9 + 3)].substr(0, 68));
            if (row == 24) continue;  // the function-key line
            EXPECT_TRUE(test::rowsEqual(expected, rowText(s, row))) << "row " << row;
        }
        EXPECT_EQ(s.attrAt(8, 5), attr(0, 14));
        EXPECT_EQ(s.attrAt(15, 40), attr(0, 14));
        EXPECT_EQ(s.attrAt(23, 3), attr(0, 0));
        EXPECT_EQ(s.attrAt(23, 74), attr(0, 0));
        EXPECT_EQ(s.cursorRow(), 18);
        EXPECT_EQ(s.cursorCol(), 40);
        EXPECT_FALSE(s.cursorVisible());
        // Every function key is off while the window is shown.
        EXPECT_EQ(rowText(s, 24, 1, 7), "F1     ");
    });
    showHelp(p, "QLPTAX", "LONG");
    expectRestored();
}

TEST_F(HelpWindowTest, ThreeLinesUpToTheNextTopic) {
    test::writeFile(dir.file("QLPTAX.HLP"),
                    crlf({"%FED", "First line", "Second, longer line", "Third", "%TABLE", "Table text"}));
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        // n = 3: frame on rows 12 to 17, text on rows 13 to 15 centred on the widest line (column 31.5 rounds to 32).
        EXPECT_TRUE(test::rowsEqual(frameRow(12, 12, 17), rowText(s, 12)));
        EXPECT_TRUE(test::rowsEqual(over(frameRow(13, 12, 17), 32, "First line"), rowText(s, 13)));
        EXPECT_TRUE(test::rowsEqual(over(frameRow(14, 12, 17), 32, "Second, longer line"), rowText(s, 14)));
        EXPECT_TRUE(test::rowsEqual(over(frameRow(15, 12, 17), 32, "Third"), rowText(s, 15)));
        EXPECT_TRUE(test::rowsEqual(frameRow(16, 12, 17), rowText(s, 16)));
        EXPECT_TRUE(test::rowsEqual(frameRow(17, 12, 17), rowText(s, 17)));
        EXPECT_TRUE(test::rowsEqual(frameRow(18, 12, 17), rowText(s, 18)));
    });
    showHelp(p, "QLPTAX", "FED");
    expectRestored();
}

TEST_F(HelpWindowTest, OneLineWindowAndLineEnds) {
    // A lone LF also ends a line; Ctrl-Z ends the file.
    test::writeFile(dir.file("GENERAL.HLP"),
                    std::string("%POPDATE\nType the date.\r\n%NEXT\r\nnext\x1A%HIDDEN\r\nhidden\r\n"));
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        // n = 1: frame on rows 14 to 17, the text on row 15.
        EXPECT_TRUE(test::rowsEqual(frameRow(14, 14, 17), rowText(s, 14)));
        EXPECT_TRUE(test::rowsEqual(over(frameRow(15, 14, 17), 34, "Type the date."), rowText(s, 15)));
        EXPECT_TRUE(test::rowsEqual(frameRow(16, 14, 17), rowText(s, 16)));
        EXPECT_TRUE(test::rowsEqual(frameRow(17, 14, 17), rowText(s, 17)));
    });
    showHelp(p, "GENERAL", "POPDATE");
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 16, 20, 60), "There is no help available for this item.");
    });
    showHelp(p, "GENERAL", "HIDDEN");
    expectRestored();
}

TEST_F(HelpWindowTest, MissingFileIsNotCreatedAndShowsNoHelp) {
    platform.key(' ', [&](const TextScreen& s) {
        for (int row = 12; row <= 18; ++row) {
            std::string expected = frameRow(row, 13, 17);
            if (row == 16) expected = over(expected, 20, "There is no help available for this item.");
            EXPECT_TRUE(test::rowsEqual(expected, rowText(s, row))) << "row " << row;
        }
    });
    showHelp(p, "TAX", "PRINT 1 1");
    EXPECT_FALSE(test::pathExists(dir.file("TAX.HLP")));
    expectRestored();
}

// The package directory's help file first; what it lacks comes from the help
// files installed with the program (whose name may be in any case).
TEST_F(HelpWindowTest, InstalledHelpFilesAfterThePackageDirectory) {
    const std::string installed = dir.file("share");
    ::mkdir(installed.c_str(), 0755);
    test::writeFile(installed + "/qlptax.hlp", crlf({"%FICA", "Installed FICA text.", "%FED", "Installed FED text."}));
    p.files().setInstalledDataDirectory(installed);
    const struct {
        const char* packageFile;  // nullptr: no help file in the package directory
        const char* topic;
        const char* shown;
    } cases[] = {
        {nullptr, "FICA", "Installed FICA text."},
        {"", "FED", "Installed FED text."},  // an empty file left by an older version
        {"%FICA\r\nPackage FICA text.\r\n", "FICA", "Package FICA text."},
        {"%FICA\r\nPackage FICA text.\r\n", "FED", "Installed FED text."},
        {"%FED\r\n%TABLE\r\nTables.\r\n", "FED", "Tables."},  // shared text of two headers
        {"%OTHER\r\nother\r\n", "NONE", "There is no help available for this item."},
    };
    for (const auto& c : cases) {
        if (c.packageFile)
            test::writeFile(dir.file("QLPTAX.HLP"), std::string(c.packageFile));
        else
            ::unlink(dir.file("QLPTAX.HLP").c_str());
        std::string shown;
        platform.key(keys::kEsc, [&](const TextScreen& s) { shown = rowText(s, 15) + rowText(s, 16); });
        showHelp(p, "QLPTAX", c.topic);
        EXPECT_NE(shown.find(c.shown), std::string::npos)
            << c.topic << " with package file '" << (c.packageFile ? c.packageFile : "none") << "': " << shown;
        EXPECT_EQ(test::pathExists(dir.file("QLPTAX.HLP")), c.packageFile != nullptr);
    }
    expectRestored();
}

TEST_F(HelpWindowTest, PipesDevicesAndEndlessFilesShowNoHelpAtOnce) {
    ::alarm(20);  // a help file that never ends must not hold the program
    ASSERT_EQ(::mkfifo(dir.file("QLPTAX.HLP").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("GENERAL.HLP").c_str()), 0);
    // A regular file of two megabytes with no line end before the topic.
    std::string endless(2 << 20, 'x');
    endless += "\r\n%FED\r\nFederal.\r\n";
    test::writeFile(dir.file("TAX.HLP"), endless);
    for (const char* file : {"QLPTAX", "GENERAL", "TAX"}) {
        platform.key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_EQ(rowText(s, 16, 20, 60), "There is no help available for this item.");
        });
        showHelp(p, file, "FED");
        expectRestored();
    }
    ::alarm(0);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("QLPTAX.HLP").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HelpWindowTest, TopicWithoutTextShowsNoHelp) {
    test::writeFile(dir.file("QLPTAX.HLP"), crlf({"%FICA", "fica", "%FED"}));
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 16, 20, 60), "There is no help available for this item.");
    });
    showHelp(p, "QLPTAX", "FED");
    expectRestored();
}

TEST_F(HelpWindowTest, FunctionKeysBeepAndKeepTheWindow) {
    test::writeFile(dir.file("QLPTAX.HLP"), crlf({"%FICA", "Rates and limits."}));
    platform.key(keys::kF1);
    platform.key(keys::kF10);
    platform.key('x', [](const TextScreen& s) { EXPECT_EQ(rowText(s, 15, 32, 48), "Rates and limits."); });
    showHelp(p, "QLPTAX", "FICA");
    EXPECT_EQ(platform.tones.size(), 2u);
    expectRestored();
}

TEST_F(HelpWindowTest, ReadingHelpLeavesTheCallersFileOpen) {
    test::writeFile(dir.file("QLPTAX.HLP"), crlf({"%FED", "text"}));
    ASSERT_EQ(p.files().open("REPORT.OUT", DosOpenMode::Output, p.openFiles[2]), 0);
    platform.key(keys::kEsc);
    showHelp(p, "QLPTAX", "FED");
    ASSERT_TRUE(p.openFiles[2]);
    EXPECT_EQ(p.openFiles[2]->write("ok", 2), 0);
    p.closeFile(2);
    EXPECT_EQ(test::readFile(dir.file("REPORT.OUT")), (std::vector<uint8_t>{'o', 'k'}));
}

// The program's own help files: every topic its screens ask for is there,
// in CR LF lines, with at most 12 lines of 68 characters per topic.
TEST(ProgramHelpFiles, EveryTopicIsPresentAndFitsTheWindow) {
    const struct {
        const char* file;
        std::vector<std::string> topics;
    } files[] = {
        {"QLPTAX.HLP", {"FICA", "FED", "TABLE"}},
        {"GENERAL.HLP", {"EDIT MODE", "POPMENU", "POPDATE"}},
        {"TAX.HLP", {"PRINT 1 1", "PRINT 1 2", "PRINT 1 3", "PRINT 1 4"}},
        {"QLP5.HLP", {"PRINT 1 1 1", "PRINT 1 1 2", "PRINT 1 1 3", "PRINT 1 1 4", "PRINT 1 1 5"}},
    };
    for (const auto& f : files) {
        const std::vector<uint8_t> bytes = test::readFile(std::string(QLPTAX_SOURCE_DIR) + "/help/" + f.file);
        ASSERT_FALSE(bytes.empty()) << f.file;
        std::vector<std::string> lines;
        std::string line;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                lines.push_back(line);
                line.clear();
                ++i;
            } else {
                ASSERT_NE(bytes[i], '\n') << f.file << ": a line ends without CR";
                ASSERT_NE(bytes[i], '\r') << f.file << ": a CR without LF";
                line += static_cast<char>(bytes[i]);
            }
        }
        EXPECT_TRUE(line.empty()) << f.file << ": the last line has no CR LF";
        int topicLines = 0;
        for (const std::string& l : lines) {
            topicLines = l.rfind('%', 0) == 0 ? 0 : topicLines + 1;
            EXPECT_LE(l.size(), 68u) << f.file << ": " << l;
            EXPECT_LE(topicLines, 12) << f.file << ": " << l;
            // The figures and the year come from the catalogue in use, which
            // the help cannot know: it speaks of "this release" instead.
            // (The date field's help gives example dates.)
            if (std::string(f.file) != "GENERAL.HLP") {
                EXPECT_FALSE(std::regex_search(l, std::regex(R"((19|20)[0-9][0-9]|[0-9],[0-9]{3}\.|[0-9]\.[0-9]+ ?%)")))
                    << f.file << " quotes a figure or a year: " << l;
            }
        }
        for (const std::string& topic : f.topics) {
            std::vector<std::string> text;
            EXPECT_TRUE(findHelpText(lines, topic, text) && !text.empty()) << f.file << " has no text for " << topic;
        }
    }
}

}  // namespace
}  // namespace qlp
