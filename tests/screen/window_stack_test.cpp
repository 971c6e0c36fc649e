#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless_platform.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

std::vector<uint8_t> snapshot(Ui& p) {
    return std::vector<uint8_t>(p.screen().memory(), p.screen().memory() + TextScreen::kBytes);
}

void scribble(Ui& p, char mark) {
    colour(p.console, 3, 1);
    for (int row = 1; row <= 25; ++row) printAt(p.console, row, 1, std::string(80, mark));
}

TEST(WindowStack, PushPushPopPopRestoresEveryCell) {
    HeadlessPlatform platform;
    Ui p(platform);
    scribble(p, 'a');
    const auto before = snapshot(p);
    pushWindow(p.console);
    scribble(p, 'b');
    const auto middle = snapshot(p);
    pushWindow(p.console);
    scribble(p, 'c');
    popWindow(p.console);
    EXPECT_EQ(snapshot(p), middle);
    popWindow(p.console);
    EXPECT_EQ(snapshot(p), before);
    EXPECT_EQ(p.console.windows.windowDepth, 0);
}

TEST(WindowStack, FiveNestedWindowsReportTheDepthAndKeepTheFirstFour) {
    HeadlessPlatform platform;
    Ui p(platform);
    const std::string error4 = " ***  ERROR! - WINDOW NESTING DEPTH 4  ***";
    std::vector<std::vector<uint8_t>> saved;
    for (char mark : {'0', '1', '2', '3', '4'}) {
        scribble(p, mark);
        saved.push_back(snapshot(p));
        pushWindow(p.console);
    }
    EXPECT_EQ(test::rowText(p.screen(), 12, 20, 19 + static_cast<int>(error4.size())), error4);
    EXPECT_EQ(p.console.windows.windowDepth, 5);

    scribble(p, 'x');
    popWindow(p.console);  // the fifth window was never saved
    EXPECT_EQ(test::rowText(p.screen(), 12, 20, 19 + static_cast<int>(error4.size())), error4);
    EXPECT_EQ(p.console.windows.windowDepth, 4);
    for (int k = 3; k >= 0; --k) {
        popWindow(p.console);
        EXPECT_EQ(snapshot(p), saved[k]) << "pop back to the screen of push " << k;
    }
    EXPECT_EQ(p.console.windows.windowDepth, 0);
}

TEST(WindowStack, PopOfAnEmptyStackReportsMinusOneAndThenRecovers) {
    HeadlessPlatform platform;
    Ui p(platform);
    colour(p.console, 7, 0);
    clearScreen(p.console);
    popWindow(p.console);
    const std::string error = " ***  ERROR! - WINDOW NESTING DEPTH-1  ***";
    EXPECT_EQ(test::rowText(p.screen(), 12, 20, 19 + static_cast<int>(error.size())), error);
    EXPECT_EQ(p.console.windows.windowDepth, -1);
    pushWindow(p.console);
    EXPECT_EQ(p.console.windows.windowDepth, 0);
    scribble(p, 'q');
    const auto screen = snapshot(p);
    pushWindow(p.console);
    scribble(p, 'r');
    popWindow(p.console);
    EXPECT_EQ(snapshot(p), screen);
}

TEST(Boxes, DrawBoxAndShadowGeometry) {
    HeadlessPlatform platform;
    Ui p(platform);
    colour(p.console, 7, 0);
    clearScreen(p.console);
    drawShadowBox(p.console, {.left = 10, .right = 70, .top = 10, .bottom = 15, .colours = {7, 4}});
    const TextScreen& s = p.screen();
    EXPECT_EQ(test::rowText(s, 10, 10, 70), "\xC9" + std::string(59, '\xCD') + "\xBB");
    EXPECT_EQ(test::rowText(s, 12, 10, 70), "\xBA" + std::string(59, ' ') + "\xBA");
    EXPECT_EQ(test::rowText(s, 15, 10, 70), "\xC8" + std::string(59, '\xCD') + "\xBC");
    // The shadow lies one row lower and two columns to the left: columns 8 to
    // 68 of row 16, and columns 8-9 of rows 11 to 15.
    const std::map<uint8_t, char> legend{{test::attr(7, 0), '.'}, {test::attr(0, 0), 's'}, {test::attr(7, 4), 'B'}};
    EXPECT_EQ(test::attrRow(s, 16, legend, 7, 71), "." + std::string(61, 's') + "...");
    EXPECT_EQ(test::attrRow(s, 11, legend, 7, 71), ".ss" + std::string(61, 'B') + ".");
    EXPECT_EQ(test::attrRow(s, 9, legend, 7, 71), std::string(65, '.'));

    const auto before = snapshot(p);
    drawBox(p.console, 20, 20, 3, 8);  // left = right: nothing
    drawBox(p.console, 20, 30, 5, 5);  // top = bottom: nothing
    EXPECT_EQ(snapshot(p), before);
}

TEST(Boxes, BusyNoticeInThePromptColoursExchanged) {
    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.colours = ColourScheme::colour();
    colour(p.console, 7, 0);
    clearScreen(p.console);
    showBusyNotice(p.console, "READING EXISTING TAX TABLE INFORMATION");
    EXPECT_EQ(test::rowText(p.screen(), 11, 17, 63), "    READING EXISTING TAX TABLE INFORMATION     ");
    EXPECT_EQ(p.screen().attrAt(11, 17), test::attr(0, 14));
    EXPECT_EQ(p.screen().attrAt(13, 14), test::attr(0, 0));  // the shadow box
}

}  // namespace
}  // namespace qlp
