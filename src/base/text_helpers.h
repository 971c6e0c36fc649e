// Small text routines used everywhere.
#pragma once

#include <string>
#include <string_view>

namespace qlp {

std::string trimBlanks(std::string_view text);         // blanks and tabs
std::string trimBlanksAndNuls(std::string_view text);  // blanks, tabs and NULs
std::string centreText(std::string_view text, int width);
std::string capitalise(std::string_view text);
std::string upperCase(std::string_view text);
std::string padOrCut(std::string_view text, size_t width);
// Characters from (1-based) position from, at most count of them; "" when
// the text is shorter.
std::string mid(std::string_view text, size_t from, size_t count);
// The text with blanks added on the right (left) up to width; never cut.
std::string padRight(std::string_view text, size_t width);
std::string padLeft(std::string_view text, size_t width);

// Rounds to the nearest integer, halves to the even one.
int roundHalfEven(double value);

}  // namespace qlp
