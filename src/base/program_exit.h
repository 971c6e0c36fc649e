// Ending the program: every way out throws ProgramExit, which unwinds to
// main, where the terminal is restored and the lines are printed.
#pragma once

#include <string>
#include <vector>

namespace qlp {

struct ProgramExit {
    int status = 0;
    std::vector<std::string> lines;  // printed on the cleared screen, kept visible
};

}  // namespace qlp
