// The frame of the session screen.
#pragma once

#include <string>

namespace qlp {

struct Ui;

// "(1992)" from the last four characters of the release date.
std::string taxYearText(const Ui& p);
void drawSessionScreen(Ui& p);

}  // namespace qlp
