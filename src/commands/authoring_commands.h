// The commands for tables a user writes and maintains: --import, --check,
// --outdated and --withhold, each with an options struct and a run routine
// of its own (import_command.h, check_command.h, outdated_command.h,
// withhold_command.h). This file reads their command line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "taxdata/catalogue.h"

namespace qlp {

// Runs the command when arguments name one of these four; nullopt when they
// name none (another table command then reads them). Returns the exit status.
std::optional<int> runAuthoringCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                       CatalogueSource catalogue);

// Whether argument is one of their options ("--check", "--wage=500"): the
// first table command option hands the rest of the command line over.
bool isAuthoringCommandOption(const std::string& argument);

// The lines --help gives for them.
std::string authoringCommandsHelp();

}  // namespace qlp
