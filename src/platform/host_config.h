// The settings of the Linux host as they come together at start: the system
// configuration file, then the user's, then the command line, each one
// overriding what the one before it set.
//
//   [drives]    C = /srv/books           as --drive C=/srv/books
//   [devices]   LPT1 = |lp -d office     as --device 'LPT1=|lp -d office'
//   [tables]    year = 1993              the tax update to use
//   [screen]    colours = /M             /M or /C, unless the command line names one
//
// Whole-line comments start with "#" or ";". A line that is not a section, a
// setting or a comment, an unknown section or key, or a value the setting
// cannot take is an error naming the file and the line.
#pragma once

#include <map>
#include <string>

#include "platform/host_options.h"

namespace qlp {

// One setting's value and where it came from ("/etc/qlptax.conf:4",
// "command line").
struct ConfiguredValue {
    std::string value;
    std::string origin;
};

struct HostConfig {
    std::map<char, ConfiguredValue> drives;
    std::map<std::string, ConfiguredValue> devices;  // "LPT1" .. "SCRN"
    ConfiguredValue year;
    ConfiguredValue colours;  // "/M" or "/C"
    // The files looked at and whether each was there.
    std::string systemFile;
    std::string userFile;
    bool systemFileRead = false;
    bool userFileRead = false;
};

// Where the files are: the system file is QLPTAX_SYSTEM_CONFIG when that is
// set, else /etc/qlptax.conf; the user's is $XDG_CONFIG_HOME/qlptax/config,
// or ~/.config/qlptax/config when XDG_CONFIG_HOME is unset or not absolute
// (none without a home).
std::string systemConfigPath();
std::string userConfigPath();

// Reads one file into config over what it holds; a missing file is no error
// (found says whether it was there). "" or the error as one line
// ("FILE:LINE: what is wrong").
std::string readConfigFile(const std::string& path, HostConfig& config, bool* found = nullptr);

// Both files, then the command line's options over them; "" or the error.
std::string loadHostConfig(const HostOptions& commandLine, HostConfig& config);

// What --settings prints: each setting in force and where it came from.
std::string settingsText(const HostConfig& config);

}  // namespace qlp
