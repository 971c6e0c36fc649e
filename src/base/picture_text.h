// Numbers as text in a field's picture, and back.
#pragma once

#include <string>
#include <string_view>

namespace qlp {

// A number printed by a numeric picture: "#" digit positions, "," for
// thousands separators, "." the point and a trailing "-" for the sign; other
// characters of the mask are printed as they stand. A number too wide for
// the picture is shown after a "%".
std::string pictureText(double number, std::string_view mask);

// The numeric value of a text as the field editor reads it: blanks are
// ignored, then an optional sign, digits and one point; anything else ends
// the number.
double numericValue(std::string_view text);

}  // namespace qlp
