#include "widgets/report_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using Rig = test::ProgramRig;

// Line k of a browse file: its number and filler, width characters.
std::string browseLine(int k, size_t width = 78) {
    char head[16];
    std::snprintf(head, sizeof head, "LINE %05d ", k);
    std::string line = head;
    line.resize(width, '.');
    return line;
}

std::string browseFile(int lines, size_t width = 78) {
    std::string text;
    for (int k = 1; k <= lines; ++k) text += browseLine(k, width) + "\r\n";
    return text;
}

// The first line number shown on rows 3..22, or 0 for a blank row.
int lineOnRow(const TextScreen& s, int row) {
    const std::string text = test::rowText(s, row, 1, 10);
    if (text.rfind("LINE ", 0) != 0) return 0;
    return std::stoi(text.substr(5));
}

auto expectPage(int firstLine, int lastLine) {
    return [=](const TextScreen& s) {
        for (int row = 3; row <= 22; ++row) {
            const int expected = firstLine + row - 3 <= lastLine ? firstLine + row - 3 : 0;
            EXPECT_EQ(lineOnRow(s, row), expected) << "row " << row;
        }
    };
}

TEST(ReportViewer, ShapeOfTheFile) {
    // 78-character lines make records of 80 bytes; a file whose last line has
    // no line end still counts that line; halves round to even.
    EXPECT_EQ(browseFileShape(78, 800).recordLength, 80);
    EXPECT_EQ(browseFileShape(78, 800).lineCount, 10);
    EXPECT_EQ(browseFileShape(78, 80 * 2 + 78).lineCount, 3);
    EXPECT_EQ(browseFileShape(10, 29).lineCount, 2);  // 30 / 12 = 2.5
    EXPECT_EQ(browseFileShape(10, 41).lineCount, 4);  // 42 / 12 = 3.5
    EXPECT_EQ(reportViewTitle("TAX TABLE"), "TAX TABLE REPORT");
    EXPECT_EQ(reportViewTitle("PAYROLL REPORT"), "PAYROLL REPORT");
}

TEST(ReportViewer, ShortReportShowsEveryLineFromTheFirstWithItsFrame) {
    test::TempDir dir;
    test::writeFile(dir.file("REPORT.OUT"), browseFile(5));
    Rig rig;
    rig.p.settings.companyName = "Harbor Lane Bakery";
    rig.p.settings.workingDate = 920615;
    setFkey(rig.p.keyboard, FunctionKey::F10, true, "Go");
    bool checked = false;
    rig.platform.key(keys::kEsc, [&](const TextScreen& s) {
        checked = true;
        expectPage(1, 5)(s);
        EXPECT_EQ(test::rowText(s, 3), browseLine(1) + "  ");
        EXPECT_ROW(s, 2, std::string(29, ' ') + "VIEW TAX TABLE REPORT" + std::string(30, ' '));
        EXPECT_ROW(s, 23, " Use cursor keys to view report (PgUp, PgDown, Home, End, Arrows).  ESC = Exit  ");
        EXPECT_EQ(test::rowText(s, 1, 1, 24), " Quillbook Plus Payroll ");
        EXPECT_EQ(s.attrAt(3, 1), test::attr(0, 7));  // the frame colours
        EXPECT_EQ(s.attrAt(22, 80), test::attr(0, 7));
        EXPECT_EQ(s.attrAt(2, 1), test::attr(14, 0));  // prompt colours
        EXPECT_EQ(test::rowText(s, 24, 73, 80), "F10 Go  ");
    });
    viewReport(rig.p, "REPORT.OUT", "TAX TABLE", false);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(test::pathExists(dir.file("REPORT.OUT")));
    EXPECT_EQ(rig.p.console.currentColours, (ColourPair{1, 7}));
    EXPECT_EQ(rig.p.console.activeColours, (ColourPair{1, 7}));
    EXPECT_EQ(rig.p.keyboard.stackDepth, 1);  // left saved for the caller
    EXPECT_FALSE(rig.p.openFiles[1]);
}

TEST(ReportViewer, KeysMoveThePageAndStopAtBothEnds) {
    test::TempDir dir;
    test::writeFile(dir.file("REPORT.OUT"), browseFile(50));
    Rig rig;
    enableFkey(rig.p.keyboard, FunctionKey::F10, true);
    rig.p.settings.colours.frameColours = ColourPair{15, 0};  // a black background is exchanged
    rig.platform.check([](const TextScreen& s) { EXPECT_EQ(s.attrAt(3, 1), test::attr(0, 15)); });
    rig.platform
        .key(keys::kDown, expectPage(2, 50))  // the view starts below line 1
        .key(keys::kEnter, expectPage(3, 50))
        .key(' ', expectPage(4, 50))
        .key(keys::kUp, expectPage(5, 50))
        .key(keys::kBackspace, expectPage(4, 50))
        .key(keys::kPgDn, expectPage(3, 50))
        .key(keys::kPgDn, expectPage(23, 50))
        .key(keys::kPgUp, expectPage(31, 50))  // past the end: the last 20 lines
        .key(keys::kEnd, expectPage(11, 50))
        .key(keys::kHome, expectPage(31, 50))
        .key(keys::kPgUp, expectPage(1, 50))
        .key('x', expectPage(1, 50))
        .key(keys::kF10, expectPage(1, 50));
    viewReport(rig.p, "REPORT.OUT", "TAX TABLE REPORT", true);
    EXPECT_EQ(rig.platform.pendingKeys(), 0u);
    EXPECT_FALSE(test::pathExists(dir.file("REPORT.OUT")));  // the delete flag
}

// "/" searches forward for a text (letter case aside) from the top line, n
// finds the next, q leaves as Esc does.
TEST(ReportViewer, SlashSearchesNFindsTheNextAndQLeaves) {
    test::TempDir dir;
    std::string text;
    for (int k = 1; k <= 50; ++k) {
        std::string line = browseLine(k);
        if (k == 12 || k == 40) line.replace(20, 9, "WISCONSIN");
        text += line + "\r\n";
    }
    test::writeFile(dir.file("REPORT.OUT"), text);
    Rig rig;
    rig.p.settings.soundOn = 1;
    const auto typed = [](const std::string& shown) {
        return
            [=](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 23, 1, 10), (shown + "         ").substr(0, 10)); };
    };
    const auto found = [](int top, int row) {
        return [=](const TextScreen& s) {
            expectPage(top, 50)(s);
            EXPECT_EQ(s.attrAt(row, 1), test::attr(14, 0)) << "the found line stands out";
            EXPECT_EQ(s.attrAt(row == 3 ? 4 : 3, 1), test::attr(0, 7));
        };
    };
    rig.platform.key('/', expectPage(2, 50))
        .key('w', typed("/"))
        .key('I', typed("/w"))
        .key('x', typed("/wI"))
        .key(keys::kBackspace, typed("/wIx"))
        .key('s', typed("/wI"))
        .key(keys::kEnter, typed("/wIs"))
        .key('n', found(12, 3))
        // The second one is on the last page: the page stops at the end.
        .key('n', found(31, 12))
        .key('x',
             [](const TextScreen& s) {
                 expectPage(31, 50)(s);
                 EXPECT_NE(test::rowText(s, 23).find("Not found: WIS"), std::string::npos) << test::rowText(s, 23);
             })
        // Esc gives up a search and leaves the page as it was.
        .key('/',
             [](const TextScreen& s) {
                 EXPECT_EQ(test::rowText(s, 23),
                           " Use cursor keys to view report (PgUp, PgDown, Home, End, Arrows).  ESC = Exit  ");
             })
        .key('9', typed("/"))
        .key(keys::kEsc, typed("/9"))
        .key(keys::kHome, expectPage(31, 50))
        .key('q', expectPage(1, 50));
    const size_t tonesBefore = rig.platform.tones.size();
    viewReport(rig.p, "REPORT.OUT", "TAX TABLE", true);
    EXPECT_EQ(rig.platform.pendingKeys(), 0u);
    EXPECT_GT(rig.platform.tones.size(), tonesBefore);  // "Not found" beeps
    EXPECT_FALSE(test::pathExists(dir.file("REPORT.OUT")));
}

TEST(ReportViewer, BadBrowseFileIsRefusedAndKept) {
    for (const std::string& content : {std::string("SHORT1234\r\n") + browseFile(3), std::string()}) {
        test::TempDir dir;
        test::writeFile(dir.file("REPORT.OUT"), content);
        Rig rig;
        rig.platform.key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_EQ(test::rowText(s, 12, 32, 46), "Bad browse file");
            EXPECT_EQ(test::rowText(s, 13, 11, 69), std::string(59, ' '));
        });
        viewReport(rig.p, "REPORT.OUT", "TAX TABLE", true);
        EXPECT_TRUE(test::pathExists(dir.file("REPORT.OUT")));
        EXPECT_EQ(rig.p.keyboard.stackDepth, 0);
    }
    // A missing file is refused the same way.
    test::TempDir dir;
    Rig rig;
    rig.platform.key(keys::kEsc,
                     [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 12, 32, 46), "Bad browse file"); });
    viewReport(rig.p, "REPORT.OUT", "TAX TABLE", true);
    EXPECT_FALSE(test::pathExists(dir.file("REPORT.OUT")));
}

TEST(ReportViewer, IrregularFileIsShownAsFarAsItGoes) {
    test::TempDir dir;
    // Lines of other lengths, a line longer than the screen, no final line end.
    std::string text =
        browseLine(1, 20) + "\r\n" + browseLine(2, 8) + "\r\n" + browseLine(3, 120) + "\r\n" + browseLine(4, 30);
    test::writeFile(dir.file("REPORT.OUT"), text);
    Rig rig;
    rig.platform.key(keys::kEnd).key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 3, 1, 22), browseLine(1, 20) + "  ");
        // The second record starts with line 2 and ends inside line 3.
        EXPECT_EQ(test::rowText(s, 4, 1, 10), browseLine(2, 8) + "  ");
        for (int row = 3; row <= 22; ++row) EXPECT_EQ(test::rowText(s, row).size(), 80u);
    });
    viewReport(rig.p, "REPORT.OUT", "TAX TABLE", false);
}

}  // namespace
}  // namespace qlp
