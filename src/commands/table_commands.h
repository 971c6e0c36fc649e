// The table commands of the command line: --show, --export, --export-builtin,
// --diff and --print-tables, run without the screen.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "taxdata/catalogue.h"

namespace qlp {

// Exit statuses: 0 done (--diff: the files hold the same tables), 1 a file
// could not be read or written (--diff: the files differ), 2 bad usage
// (--diff: also a file that could not be read, as diff(1) has it).
constexpr int kCommandDone = 0;
constexpr int kCommandFailed = 1;
constexpr int kCommandUsage = 2;

// Runs the command that arguments hold, from its first option on (the
// options may come in any order): "--show FILE", "--export FILE [--format
// json|csv] [--output OUT]", "--export-builtin [--format ...] [--output
// OUT]", "--diff FILE1 FILE2", "--print-tables [--range FROM:TO]
// [--company-version V26|V25] [--output OUT]". The built-in tables and the
// report layout are those of catalogue. Results go to out, messages to err;
// returns the exit status.
int runTableCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    CatalogueSource catalogue = builtInCatalogue());

// Whether argument is one of the options of these commands ("--show",
// "--format=csv"): the first one starts a command.
bool isTableCommandOption(const std::string& argument);

// For an option of --withhold ("--wage", "--married"): whether it takes a
// value; nullopt for anything else.
std::optional<bool> withholdSettingTakesValue(const std::string& name);

// The lines --help gives for these commands.
std::string tableCommandsHelp();

}  // namespace qlp
