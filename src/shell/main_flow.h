// The main flow: start-up, title, session frame, company, session, exit.
#pragma once

#include <string>

#include "base/program_exit.h"
#include "taxdata/catalogue.h"

namespace qlp {

struct Ui;
class Platform;

// Clears the screen white on black and ends the program.
[[noreturn]] void exitProgram(Ui& p);

// Runs the program once on a platform with a catalogue; returns how it ended.
// configuredColours ("/M", "/C" or "") applies when the tail names none.
ProgramExit runProgram(Platform& platform, const std::string& commandTail,
                       CatalogueSource catalogue = builtInCatalogue(), const std::string& configuredColours = {});
// The same on a Program built by the caller (tests look at its state after).
ProgramExit runProgram(Ui& p);

}  // namespace qlp
