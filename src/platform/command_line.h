// Reading a command line with CLI11, worded the same for the host options and
// the table commands: every option that takes a value takes it as "--opt
// VALUE" or "--opt=VALUE", a missing value and a repeat are left to the
// caller to word, and "--" ends the options.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qlp {

// The arguments before the first "--" and those after it ("--" left out).
struct SplitArguments {
    std::vector<std::string> options;
    std::vector<std::string> operands;
    bool ended = false;  // a "--" was given
};
SplitArguments splitAtOptionsEnd(const std::vector<std::string>& arguments);

// Sets app up as both parsers want it: the help left to the caller, and
// what app does not know collected in order (app.remaining()).
void prepareParser(CLI::App& app);
// An option taking up to `count` values at each use: every use adds its
// values to `values`, an empty one ("") where it was given none.
CLI::Option* addValueOption(CLI::App& app, const std::string& names, std::vector<std::string>& values, int count = 1);
// A flag; "--flag=VALUE" is refused as an unknown option.
CLI::Option* addFlag(CLI::App& app, const std::string& names, bool& given);

// Parses arguments (no "--" among them) with app; "" or the usage error as
// one line.
std::string parseArguments(CLI::App& app, const std::vector<std::string>& arguments);

// Whether argument is one of app's options, alone or with its value
// ("--show", "--show=A").
bool namesOption(const CLI::App& app, const std::string& argument);

// What qlptax says on standard error for a usage error: the message and
// where to find help, one line each.
std::string usageText(const std::string& message);

}  // namespace qlp
