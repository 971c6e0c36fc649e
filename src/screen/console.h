// Text output at the cursor in the colours in force, as the program's screens
// write it: locate, colour, print, clear.
#pragma once

#include <string_view>

namespace qlp {

struct Program;
struct ColourPair;

void locate(Program& p, int row, int col);
// Applies a colour pair to the output that follows; currentColours stays.
void colour(Program& p, int fg, int bg);
void colour(Program& p, const ColourPair& pair);
// Applies currentColours.
void applyCurrentColours(Program& p);
// Writes CP437 text at the cursor and moves the cursor on; nothing is
// written past column 80.
void printText(Program& p, std::string_view text);
void printAt(Program& p, int row, int col, std::string_view text);
void printChars(Program& p, int count, char ch);
void clearScreen(Program& p);
void showCursor(Program& p, bool visible);

}  // namespace qlp
