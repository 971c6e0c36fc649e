#include "platform/screen_image.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/cp437.h"

namespace qlp {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;    // from the top of a cell
constexpr double kDouble = 1.5;  // half the distance of the two strokes of a double line

// The arms of the line characters 0xB3 to 0xDA: up, right, down, left;
// 0 none, 1 single, 2 double.
constexpr std::array<const char*, 0xDA - 0xB3 + 1> kLineArms = {
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020",  // B3-BA
    "0022", "2002", "2001", "1002", "0011", "1100", "1101", "0111",  // BB-C2
    "1110", "0101", "1111", "1210", "2120", "2200", "0220", "2202",  // C3-CA
    "0222", "2220", "0202", "2222", "1202", "2101", "0212", "0121",  // CB-D2
    "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",  // D3-DA
};

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void appendEscaped(std::string& out, char32_t ch) {
    switch (ch) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    default: break;
    }
    appendUtf8(out, ch);
}

struct Rect {
    Rect(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
    double x, y, width, height;
};

void appendRect(std::string& out, const Rect& r, int colour, const char* extra = "") {
    out += "<rect x=\"" + number(r.x) + "\" y=\"" + number(r.y) + "\" width=\"" + number(r.width) + "\" height=\"" +
           number(r.height) + "\" fill=\"" + textModeColour(colour) + "\"" + extra + "/>\n";
}

// A stroke as a subpath of a path's data.
void appendLine(std::string& path, double x1, double y1, double x2, double y2) {
    path += "M" + number(x1) + " " + number(y1) + (x1 == x2 ? "V" + number(y2) : "H" + number(x2));
}

// One line character as strokes from the centre of its cell to the edges,
// added to the path data of its colour. Where arms meet, each stroke of a
// double arm stops at the stroke of the other arm on its side, so corners,
// tees and crossings join as on the PC.
void appendLineCharacter(std::string& out, const char* arms, double cellLeft, double cellTop) {
    const double cx = cellLeft + kCellWidth / 2.0;
    const double cy = cellTop + kCellHeight / 2.0;
    const int up = arms[0] - '0', right = arms[1] - '0', down = arms[2] - '0', left = arms[3] - '0';
    auto offset = [](int arm) { return arm == 2 ? kDouble : 0.0; };
    // How far a stroke at the side of `near` (a perpendicular arm) reaches
    // past the centre: up to the near stroke of that arm when it is there,
    // else across to the far stroke of the opposite arm, else to the centre.
    auto reach = [&](int nearArm, int farArm) {
        if (nearArm) return -offset(nearArm);
        if (farArm) return offset(farArm);
        return 0.0;
    };
    // A single arm stops at the nearer stroke of a line that goes on through
    // the cell, and reaches the far stroke of a line that turns there.
    auto singleReach = [&](int a, int b) {
        if (a && b) return -std::max(offset(a), offset(b));
        return std::max(offset(a), offset(b));
    };
    // Horizontal arms: the strokes above and below the centre line.
    for (int side : {-1, 1}) {
        const int arm = side > 0 ? right : left;
        if (!arm) continue;
        const double edge = side > 0 ? cellLeft + kCellWidth : cellLeft;
        if (arm == 1) {
            appendLine(out, cx - side * singleReach(up, down), cy, edge, cy);
        } else {
            appendLine(out, cx - side * reach(up, down), cy - kDouble, edge, cy - kDouble);
            appendLine(out, cx - side * reach(down, up), cy + kDouble, edge, cy + kDouble);
        }
    }
    for (int side : {-1, 1}) {
        const int arm = side > 0 ? down : up;
        if (!arm) continue;
        const double edge = side > 0 ? cellTop + kCellHeight : cellTop;
        if (arm == 1) {
            appendLine(out, cx, cy - side * singleReach(left, right), cx, edge);
        } else {
            appendLine(out, cx - kDouble, cy - side * reach(left, right), cx - kDouble, edge);
            appendLine(out, cx + kDouble, cy - side * reach(right, left), cx + kDouble, edge);
        }
    }
}

// Blocks and shades as rectangles in the foreground colour; false for the
// other characters.
bool appendBlock(std::string& out, uint8_t ch, double x, double y, int fg) {
    const double w = kCellWidth, h = kCellHeight;
    switch (ch) {
    case 0xB0: appendRect(out, {x, y, w, h}, fg, " fill-opacity=\"0.25\""); return true;
    case 0xB1: appendRect(out, {x, y, w, h}, fg, " fill-opacity=\"0.5\""); return true;
    case 0xB2: appendRect(out, {x, y, w, h}, fg, " fill-opacity=\"0.75\""); return true;
    case 0xDB: appendRect(out, {x, y, w, h}, fg); return true;
    case 0xDC: appendRect(out, {x, y + h / 2, w, h / 2}, fg); return true;
    case 0xDD: appendRect(out, {x, y, w / 2, h}, fg); return true;
    case 0xDE: appendRect(out, {x + w / 2, y, w / 2, h}, fg); return true;
    case 0xDF: appendRect(out, {x, y, w, h / 2}, fg); return true;
    default: return false;
    }
}

bool isBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

}  // namespace

std::string textModeColour(int colour) {
    static constexpr const char* kPalette[16] = {
        "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
        "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
    };
    return kPalette[colour & 15];
}

namespace {

// Backgrounds: one rectangle for each run of cells of one colour.
void appendBackgrounds(std::string& out, const TextScreen& screen) {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        int col = 1;
        while (col <= TextScreen::kCols) {
            const int bg = screen.attrAt(row, col) >> 4;
            int end = col;
            while (end < TextScreen::kCols && (screen.attrAt(row, end + 1) >> 4) == bg) ++end;
            if (bg != 0)
                appendRect(
                    out,
                    Rect((col - 1) * kCellWidth, (row - 1) * kCellHeight, (end - col + 1) * kCellWidth, kCellHeight),
                    bg);
            col = end + 1;
        }
    }
}

// Characters: lines and blocks as shapes, the rest as text, each run of
// one colour a text element with a position for every character.
void appendCharacters(std::string& out, const TextScreen& screen) {
    std::array<std::string, 16> lines;  // path data of the line characters, by colour
    out += "<g font-family=\"DejaVu Sans Mono, Consolas, Menlo, monospace\" font-size=\"15\" xml:space=\"preserve\">\n";
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        const int top = (row - 1) * kCellHeight;
        int col = 1;
        while (col <= TextScreen::kCols) {
            const uint8_t ch = screen.charAt(row, col);
            const int fg = screen.attrAt(row, col) & 15;
            const int x = (col - 1) * kCellWidth;
            // appendBlock draws the cell when it is a block character.
            if (isBlank(ch)) {  // NOLINT(bugprone-branch-clone)
                ++col;
            } else if (appendBlock(out, ch, x, top, fg)) {
                ++col;
            } else if (ch >= 0xB3 && ch <= 0xDA) {
                appendLineCharacter(lines[static_cast<size_t>(fg)], kLineArms[ch - 0xB3], x, top);
                ++col;
            } else {
                std::string xs, text;
                int end = col;
                for (; end <= TextScreen::kCols; ++end) {
                    const uint8_t c = screen.charAt(row, end);
                    if ((screen.attrAt(row, end) & 15) != fg || (c >= 0xB0 && c <= 0xDF)) break;
                    // Blanks inside a run stay in it; a run ends at two.
                    if (isBlank(c) && (end == TextScreen::kCols || isBlank(screen.charAt(row, end + 1)))) break;
                    if (!xs.empty()) xs += ' ';
                    xs += std::to_string((end - 1) * kCellWidth);
                    appendEscaped(text, isBlank(c) ? U' ' : cp437ToUnicode(c));
                }
                out += "<text x=\"" + xs + "\" y=\"" + std::to_string(top + kBaseline) + "\" fill=\"" +
                       textModeColour(fg) + "\">" + text + "</text>\n";
                col = end;
            }
        }
    }
    out += "</g>\n";
    for (int fg = 0; fg < 16; ++fg) {
        if (lines[static_cast<size_t>(fg)].empty()) continue;
        out += "<path fill=\"none\" stroke=\"" + textModeColour(fg) +
               "\" stroke-width=\"1\" stroke-linecap=\"square\" d=\"" + lines[static_cast<size_t>(fg)] + "\"/>\n";
    }
}
}  // namespace

std::string screenToSvg(const TextScreen& screen, const std::string& title) {
    const int width = TextScreen::kCols * kCellWidth;
    const int height = TextScreen::kRows * kCellHeight;
    std::string out;
    out.reserve(256 * 1024);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\">\n";
    if (!title.empty()) {
        out += "<title>";
        for (char c : title) appendEscaped(out, static_cast<unsigned char>(c));
        out += "</title>\n";
    }
    appendRect(out, {0, 0, width, height}, 0);

    appendBackgrounds(out, screen);
    appendCharacters(out, screen);

    if (screen.cursorVisible()) {
        const int row = screen.cursorRow(), col = screen.cursorCol();
        if (row >= 1 && row <= TextScreen::kRows && col >= 1 && col <= TextScreen::kCols)
            appendRect(out, Rect((col - 1) * kCellWidth, row * kCellHeight - 3, kCellWidth, 2),
                       screen.attrAt(row, col) & 15);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace qlp
