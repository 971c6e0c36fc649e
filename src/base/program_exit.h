// Ending the program: every way out throws ProgramExit, which unwinds to
// main, where the terminal is restored and the lines are printed.
#pragma once

#include <string>
#include <vector>

namespace qlp {

// Exit statuses: the work was saved or the user left (also by cancelling at
// a question), an error ended the run, or the command line was wrong.
constexpr int kExitDone = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

struct ProgramExit {
    int status = kExitDone;
    // Printed once the terminal is given back: on standard output after a
    // user's cancel, on standard error (each line prefixed with the program's
    // name) after an error.
    std::vector<std::string> lines;
};

}  // namespace qlp
