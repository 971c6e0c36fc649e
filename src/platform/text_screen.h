// The 80 x 25 text screen, held exactly as text-mode memory: a character byte
// (code page 437) and an attribute byte (16 * background + foreground) per
// cell, row by row. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qlp {

class TextScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;
    static constexpr int kBytes = kRows * kCols * 2;

    TextScreen();

    uint8_t* memory() { return cells_.data(); }
    const uint8_t* memory() const { return cells_.data(); }

    // Writes one cell; positions outside the screen are ignored.
    void put(int row, int col, uint8_t ch, uint8_t attr);
    uint8_t charAt(int row, int col) const;
    uint8_t attrAt(int row, int col) const;

    void setCursor(int row, int col);
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }
    void showCursor(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }

    // The characters of a row as CP437 bytes (80 of them).
    std::string rowText(int row) const;
    // The whole screen as 25 lines of text, for failure reports.
    std::string dump() const;

    static uint8_t attribute(int fg, int bg) { return static_cast<uint8_t>(((bg & 15) << 4) | (fg & 15)); }

private:
    std::array<uint8_t, kBytes> cells_{};
    int cursorRow_ = 1;
    int cursorCol_ = 1;
    bool cursorVisible_ = false;
};

}  // namespace qlp
