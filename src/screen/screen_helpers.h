// Prompt and status rows and direct cell writes.
#pragma once

#include <string_view>

namespace qlp {

struct Console;

// Named rows of the screen the prompt and status texts use.
constexpr int kStatusRow = 2;
constexpr int kPromptRow = 23;

void showPrompt(Console& c, std::string_view text);      // row 23
void showStatusText(Console& c, std::string_view text);  // row 2
void pokeCell(Console& c, int offset, int fg, int bg, unsigned char ch);

}  // namespace qlp
