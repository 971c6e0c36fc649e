// Prompt and status rows, the function-key line, direct cell writes and the
// file and disk-space checks.
#pragma once

#include <string_view>

namespace qlp {

struct Program;

void showPrompt(Program& p, std::string_view text);      // row 23
void showStatusText(Program& p, std::string_view text);  // row 2
void drawFunctionKeyLine(Program& p);                    // rows 24 and 25
void pokeCell(Program& p, int offset, int fg, int bg, unsigned char ch);
bool fileExists(Program& p, std::string_view pattern);
double diskFreeBytes(Program& p, int drive);
bool checkDiskSpace(Program& p, double bytesNeeded, std::string_view what);

}  // namespace qlp
