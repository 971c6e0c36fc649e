// Prompt and status rows, the function-key line and direct cell writes.
#pragma once

#include <string_view>

namespace qlp {

struct Program;

void showPrompt(Program& p, std::string_view text);      // row 23
void showStatusText(Program& p, std::string_view text);  // row 2
void drawFunctionKeyLine(Program& p);                    // rows 24 and 25
void pokeCell(Program& p, int offset, int fg, int bg, unsigned char ch);

}  // namespace qlp
