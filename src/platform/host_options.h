// Options that belong to the Linux host (everything that starts with "-":
// "--drive", "--device", "--catalogue", "--year", "--settings", "--list-codes",
// "-h"/"--help", "-V"/"--version"); they are taken off
// the command line before the rest becomes the DOS command tail. "--" ends
// them: what follows goes to the tail as it is.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qlp {

struct HostOptions {
    std::map<char, std::string> drives;          // --drive X=DIR
    std::map<std::string, std::string> devices;  // --device LPT1=TARGET
    std::string catalogue;                       // --catalogue FILE: a catalogue file's host path
    std::string year;                            // --year YYYY: the tax update of that year (four digits)
    bool settings = false;                       // --settings: print the settings in force
    bool listCodes = false;                      // --list-codes: the catalogue's table codes
    bool help = false;
    bool version = false;
    std::string error;  // an unknown or malformed option, as one line
    // A table command: the first of its options and every argument after it
    // but the host options, for the commands to parse.
    std::vector<std::string> tableCommand;
    std::string dosTail;  // the rest, joined with blanks
};

// Whether an argument is an option of the table commands ("--show",
// "--format=csv"); the commands know their own options.
using CommandOptionTest = std::function<bool(const std::string&)>;

HostOptions parseHostOptions(const std::vector<std::string>& arguments, const CommandOptionTest& isCommandOption = {});
std::string hostOptionsHelp();
// What --version prints for release ("92.06.00"): the version line, the
// copyright and the licence.
std::string versionText(const std::string& release);

}  // namespace qlp
