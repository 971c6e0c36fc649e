// Redoes the arithmetic of the steps that --withhold prints, from the printed
// figures alone, as a reader with a calculator would: each line's result
// must follow from its own figures and from the lines before it.
#pragma once

#include <string>

namespace qlp::test {

// "" when every step adds up, else the first line that does not, and why.
std::string redoPrintedSteps(const std::string& output);

}  // namespace qlp::test
