// The frame of the session screen.
#pragma once

#include <string>

namespace qlp {

struct Program;

// "(1992)" from the last four characters of the release date.
std::string taxYearText(const Program& p);
void drawSessionScreen(Program& p);

}  // namespace qlp
