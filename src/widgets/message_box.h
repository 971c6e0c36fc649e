// The message box (every notice and question) and the title line on row 1.
#pragma once

#include <string_view>

namespace qlp {

struct Program;

constexpr int kNoticeMode = 0;
constexpr int kQuestionMode = 1;

void showTitleLine(Program& p);
// Shows the box and waits; lastExitKey is the closing key (space, Enter,
// F10, Esc or "!").
void messageBox(Program& p, std::string_view line1, std::string_view line2, int mode);

}  // namespace qlp
