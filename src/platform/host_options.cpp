#include "platform/host_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>

#include <CLI/CLI.hpp>

#include "platform/command_line.h"
#include "platform/output_devices.h"

namespace qlp {

namespace {
// "NAME=VALUE" split at the first "=".
bool splitAssignment(const std::string& text, std::string& name, std::string& value) {
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return !value.empty();
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes one "--drive X=DIR"; "" or the error.
std::string takeDrive(const std::string& value, HostOptions& options) {
    std::string name, dir;
    if (!splitAssignment(value, name, dir) || name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books";
    if (!isDirectory(dir)) return "--drive " + value + ": " + dir + " is not a folder";
    options.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))] = dir;
    return "";
}

// Takes one "--device NAME=TARGET"; "" or the error.
std::string takeDevice(const std::string& value, HostOptions& options) {
    std::string name, target;
    if (!splitAssignment(value, name, target)) return "--device needs NAME=TARGET, e.g. --device LPT1=/tmp/printer.txt";
    if (!isPackageDevice(name))
        return "--device " + value + ": " + name + " is not a device (LPT1, LPT2, LPT3, LP43, COM1 to COM4, SCRN)";
    if (target[0] == '|' && splitCommandWords(target.substr(1)).empty())
        return "--device " + value + ": no command after '|', e.g. --device 'LPT1=|lp -d office'";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.back() == ':') name.pop_back();
    options.devices[name] = target;
    return "";
}
// The catalogue file, given once; "" or the error.
std::string takeCatalogue(const std::vector<std::string>& values, HostOptions& options) {
    if (values.empty()) return "";
    for (const std::string& value : values)
        if (value.empty()) return "--catalogue needs a file, e.g. --catalogue tables-1993.dat";
    if (values.size() > 1) return "--catalogue given twice";
    options.catalogue = values.front();
    return "";
}

// The year of a tax update, given once as four digits; "" or the error.
std::string takeYear(const std::vector<std::string>& values, HostOptions& options) {
    if (values.empty()) return "";
    if (values.size() > 1) return "--year given twice";
    const std::string& year = values.front();
    if (year.size() != 4 || !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "--year takes a year of four digits, e.g. --year 2026";
    if (!options.catalogue.empty()) return "--year and --catalogue both choose the tables: give one of them";
    options.year = year;
    return "";
}

// What the host options leave, in order: the DOS command tail, and a table
// command from its first option on (the tail is what comes before it); ""
// or the error.
std::string takeRest(const std::vector<std::string>& rest, const SplitArguments& split,
                     const CommandOptionTest& isCommandOption, HostOptions& options) {
    std::vector<std::string> tail;
    size_t i = 0;
    for (; i < rest.size() && !(isCommandOption && isCommandOption(rest[i])); ++i) {
        // DOS options start with "/"; what starts with "-" belongs to Linux.
        if (rest[i].size() >= 2 && rest[i][0] == '-') return "unknown option " + rest[i];
        tail.push_back(rest[i]);
    }
    std::vector<std::string>& after = i < rest.size() ? options.tableCommand : tail;
    after.insert(after.end(), rest.begin() + static_cast<std::ptrdiff_t>(i), rest.end());
    if (split.ended && !options.tableCommand.empty()) after.emplace_back("--");
    after.insert(after.end(), split.operands.begin(), split.operands.end());
    for (size_t k = 0; k < tail.size(); ++k) options.dosTail += (k ? " " : "") + tail[k];
    return "";
}

}  // namespace

HostOptions parseHostOptions(const std::vector<std::string>& arguments, const CommandOptionTest& isCommandOption) {
    HostOptions options;
    const SplitArguments split = splitAtOptionsEnd(arguments);
    std::vector<std::string> drives, devices, catalogue, year;
    CLI::App app;
    prepareParser(app);
    addValueOption(app, "--drive", drives);
    addValueOption(app, "--device", devices);
    addValueOption(app, "--catalogue", catalogue);
    addValueOption(app, "--year", year);
    addFlag(app, "--settings", options.settings);
    addFlag(app, "--list-codes", options.listCodes);
    addFlag(app, "-h,--help", options.help);
    addFlag(app, "-V,--version", options.version);
    options.error = parseArguments(app, split.options);
    for (const std::string& drive : drives) {
        if (!options.error.empty()) break;
        options.error =
            drive.empty() ? "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books" : takeDrive(drive, options);
    }
    for (const std::string& device : devices) {
        if (!options.error.empty()) break;
        options.error = takeDevice(device, options);
    }
    if (options.error.empty()) options.error = takeCatalogue(catalogue, options);
    if (options.error.empty()) options.error = takeYear(year, options);
    if (options.error.empty()) options.error = takeRest(app.remaining(), split, isCommandOption, options);
    return options;
}

std::string versionText(const std::string& release) {
    return "qlptax " + release +
           "\n"
           "Copyright (C) 2026 The qlptax developers.\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string hostOptionsHelp() {
    return "Usage: qlptax [OPTION]... [/M | /C | /NOPIC]\n"
           "\n"
           "Payroll Tax Tables: installs, replaces and deletes the payroll withholding\n"
           "tables of a company and prints the built-in tables.\n"
           "Run it in the package's directory (the one holding COMMON.DAT and CONTROL.DAT)\n"
           "on a terminal of at least 80 x 25. On the session screen: F1 help, F6 the list\n"
           "of built-in tables, Shift-F3 deletes a table, Shift-F10 prints the built-in\n"
           "tables (PRINT TAX TABLES), F10 saves, Esc leaves unsaved.\n"
           "\n"
           "  /M                    monochrome colours\n"
           "  /C                    the package's colour scheme\n"
           "  /NOPIC                no title screen\n"
           "  --drive X=DIR         DOS drive X: is the host folder DIR\n"
           "                        (unmapped drives are the current folder)\n"
           "  --device NAME=TARGET  send LPT1..LPT3, LP43, COM1..COM4 or SCRN to a file or\n"
           "                        device node, or to a command when TARGET starts with '|'\n"
           "                        (e.g. --device 'LPT1=|lp -d office')\n"
           "  --year YYYY           the tables of the tax update of that year (with the\n"
           "                        session or any table command); 1992 or none: the\n"
           "                        built-in tables\n"
           "  --settings            show the settings in force and where each comes from\n"
           "  --list-codes          list the table codes of the catalogue in use\n"
           "  --                    end of the options; what follows is passed on as it is\n"
           "  -h, --help            show this text and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Settings are read from /etc/qlptax.conf, then ~/.config/qlptax/config\n"
           "($XDG_CONFIG_HOME/qlptax/config), then the command line, each overriding\n"
           "the one before: [drives] C = DIR, [devices] LPT1 = TARGET, [tables] year,\n"
           "[screen] colours = /M or /C (see qlptax(1)).\n"
           "\n"
           "Exit status of a session: 0 saved or left by the user, 1 an error, 2 a wrong\n"
           "command line or configuration file.\n";
}

}  // namespace qlp
