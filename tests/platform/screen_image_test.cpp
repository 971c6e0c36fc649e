#include "platform/screen_image.h"

#include <gtest/gtest.h>

#include <string>

namespace qlp {
namespace {

TEST(ScreenImage, TextModePalette) {
    EXPECT_EQ(textModeColour(0), "#000000");
    EXPECT_EQ(textModeColour(6), "#aa5500");  // brown, not dark yellow
    EXPECT_EQ(textModeColour(7), "#aaaaaa");
    EXPECT_EQ(textModeColour(8), "#555555");
    EXPECT_EQ(textModeColour(14), "#ffff55");
    EXPECT_EQ(textModeColour(15 + 16), "#ffffff");
}

TEST(ScreenImage, CellsBecomeRectanglesTextAndStrokes) {
    TextScreen screen;
    const uint8_t cyanOnBlue = TextScreen::attribute(11, 1);
    screen.put(1, 1, 'A', cyanOnBlue);
    screen.put(1, 2, '<', cyanOnBlue);
    screen.put(1, 3, '&', cyanOnBlue);
    screen.put(1, 4, ' ', cyanOnBlue);
    screen.put(1, 5, 0x82, cyanOnBlue);                    // é, one blank inside the run
    screen.put(2, 1, 0xC9, TextScreen::attribute(15, 0));  // ╔
    screen.put(3, 1, 0xDB, TextScreen::attribute(4, 0));   // █
    screen.put(3, 2, 0xDC, TextScreen::attribute(4, 0));   // ▄
    screen.setCursor(1, 1);
    screen.showCursor(true);
    const std::string svg = screenToSvg(screen, "a <test>");

    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\"", 0), 0u) << svg;
    EXPECT_NE(svg.find("<title>a &lt;test&gt;</title>"), std::string::npos);
    // One background rectangle for the five blue cells of row 1.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"45\" height=\"18\" fill=\"#0000aa\"/>"), std::string::npos)
        << svg;
    // The characters on the grid, escaped, in UTF-8.
    EXPECT_NE(svg.find("<text x=\"0 9 18 27 36\" y=\"14\" fill=\"#55ffff\">A&lt;&amp; \u00E9</text>"),
              std::string::npos)
        << svg;
    // ╔: both strokes of each arm, the outer ones meeting in the corner.
    for (const char* stroke : {"M3 25.5H9", "M6 28.5H9", "M3 25.5V36", "M6 28.5V36"})
        EXPECT_NE(svg.find(stroke), std::string::npos) << stroke << "\n" << svg;
    EXPECT_NE(svg.find("stroke=\"#ffffff\""), std::string::npos);
    // Blocks as rectangles in the foreground colour.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"36\" width=\"9\" height=\"18\" fill=\"#aa0000\"/>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<rect x=\"9\" y=\"45\" width=\"9\" height=\"9\" fill=\"#aa0000\"/>"), std::string::npos) << svg;
    // The cursor under the first cell.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"15\" width=\"9\" height=\"2\" fill=\"#55ffff\"/>"), std::string::npos) << svg;
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

    screen.showCursor(false);
    EXPECT_EQ(screenToSvg(screen).find("y=\"15\" width=\"9\" height=\"2\""), std::string::npos);
}

}  // namespace
}  // namespace qlp
