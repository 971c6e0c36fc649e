#include "platform/text_screen.h"

namespace qlp {

TextScreen::TextScreen() {
    for (int i = 0; i < kBytes; i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = 0x07;
    }
}

void TextScreen::put(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    const int offset = ((row - 1) * kCols + (col - 1)) * 2;
    cells_[offset] = ch;
    cells_[offset + 1] = attr;
}

uint8_t TextScreen::charAt(int row, int col) const {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return ' ';
    return cells_[((row - 1) * kCols + (col - 1)) * 2];
}

uint8_t TextScreen::attrAt(int row, int col) const {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
    return cells_[((row - 1) * kCols + (col - 1)) * 2 + 1];
}

void TextScreen::setCursor(int row, int col) {
    cursorRow_ = row < 1 ? 1 : (row > kRows ? kRows : row);
    cursorCol_ = col < 1 ? 1 : (col > kCols + 1 ? kCols + 1 : col);
}

std::string TextScreen::rowText(int row) const {
    std::string text;
    text.reserve(kCols);
    for (int col = 1; col <= kCols; ++col) text.push_back(static_cast<char>(charAt(row, col)));
    return text;
}

std::string TextScreen::dump() const {
    std::string text =
        "         1         2         3         4         5         6         7         8\n"
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890\n";
    for (int row = 1; row <= kRows; ++row) {
        for (char c : rowText(row))
            text.push_back(static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? '.' : c);
        text += "  " + std::to_string(row) + "\n";
    }
    return text;
}

}  // namespace qlp
