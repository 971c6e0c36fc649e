#include "screen/console.h"

#include "core/program.h"

namespace qlp {

void locate(Program& p, int row, int col) { p.screen().setCursor(row, col); }

void colour(Program& p, int fg, int bg) { p.activeColours = ColourPair{fg, bg}; }

void colour(Program& p, const ColourPair& pair) { p.activeColours = pair; }

void applyCurrentColours(Program& p) { p.activeColours = p.currentColours; }

void printText(Program& p, std::string_view text) {
    TextScreen& screen = p.screen();
    const uint8_t attr = TextScreen::attribute(p.activeColours.fg, p.activeColours.bg);
    int row = screen.cursorRow();
    int col = screen.cursorCol();
    for (char c : text) {
        if (col > TextScreen::kCols) break;
        screen.put(row, col, static_cast<uint8_t>(c), attr);
        ++col;
    }
    screen.setCursor(row, col);
}

void printAt(Program& p, int row, int col, std::string_view text) {
    locate(p, row, col);
    printText(p, text);
}

void printChars(Program& p, int count, char ch) {
    if (count > 0) printText(p, std::string(static_cast<size_t>(count), ch));
}

void clearScreen(Program& p) {
    const uint8_t attr = TextScreen::attribute(p.activeColours.fg, p.activeColours.bg);
    for (int row = 1; row <= TextScreen::kRows; ++row)
        for (int col = 1; col <= TextScreen::kCols; ++col) p.screen().put(row, col, ' ', attr);
    p.screen().setCursor(1, 1);
}

void showCursor(Program& p, bool visible) { p.screen().showCursor(visible); }

}  // namespace qlp
