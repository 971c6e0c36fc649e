#include "screen/console.h"

#include <string>

namespace qlp {

void locate(Console& c, int row, int col) { c.text().setCursor(row, col); }

void colour(Console& c, int fg, int bg) { c.activeColours = ColourPair{fg, bg}; }

void colour(Console& c, const ColourPair& pair) { c.activeColours = pair; }

void applyCurrentColours(Console& c) { c.activeColours = c.currentColours; }

void printText(Console& c, std::string_view text) {
    TextScreen& screen = c.text();
    const uint8_t attr = TextScreen::attribute(c.activeColours.fg, c.activeColours.bg);
    int row = screen.cursorRow();
    int col = screen.cursorCol();
    for (char ch : text) {
        if (col > TextScreen::kCols) break;
        screen.put(row, col, static_cast<uint8_t>(ch), attr);
        ++col;
    }
    screen.setCursor(row, col);
}

void printAt(Console& c, int row, int col, std::string_view text) {
    locate(c, row, col);
    printText(c, text);
}

void printChars(Console& c, int count, char ch) {
    if (count > 0) printText(c, std::string(static_cast<size_t>(count), ch));
}

void clearScreen(Console& c) {
    const uint8_t attr = TextScreen::attribute(c.activeColours.fg, c.activeColours.bg);
    for (int row = 1; row <= TextScreen::kRows; ++row)
        for (int col = 1; col <= TextScreen::kCols; ++col) c.text().put(row, col, ' ', attr);
    c.text().setCursor(1, 1);
}

void showCursor(Console& c, bool visible) { c.text().showCursor(visible); }

}  // namespace qlp
