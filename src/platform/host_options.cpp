#include "platform/host_options.h"

#include <sys/stat.h>

#include <cctype>
#include <cstddef>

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

// The options of the table commands; the first one hands the rest of the
// command line to them.
bool isTableCommandOption(const std::string& arg) {
    for (const char* name : {"--show", "--export", "--export-builtin", "--diff", "--print-tables", "--format", "--output", "--range",
                             "--company-version"}) {
        const std::string option = name;
        if (arg == option || arg.rfind(option + "=", 0) == 0) return true;
    }
    return false;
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
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.back() == ':') name.pop_back();
    options.devices[name] = target;
    return "";
}
// Takes "--catalogue FILE" or "--catalogue=FILE" at i (moving i past its
// value); false when the argument is something else.
bool takeCatalogue(const std::vector<std::string>& arguments, size_t& i, HostOptions& options) {
    const std::string& arg = arguments[i];
    std::string value;
    if (arg.rfind("--catalogue=", 0) == 0) {
        value = arg.substr(std::string_view("--catalogue=").size());
    } else if (arg == "--catalogue") {
        if (i + 1 < arguments.size()) value = arguments[++i];
    } else {
        return false;
    }
    if (value.empty()) options.error = "--catalogue needs a file, e.g. --catalogue tables-1993.dat";
    else if (!options.catalogue.empty()) options.error = "--catalogue given twice";
    options.catalogue = value;
    return true;
}

}  // namespace

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    std::vector<std::string> tail;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const std::string& arg = arguments[i];
        // DOS options start with "/"; what starts with "-" belongs to Linux.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            tail.push_back(arg);
            continue;
        }
        if (isTableCommandOption(arg)) {
            // The commands take the rest, but --catalogue (before a "--") is
            // the host's wherever it stands.
            bool operands = false;
            for (size_t k = i; k < arguments.size() && options.error.empty(); ++k) {
                const std::string& rest = arguments[k];
                if (rest == "--") operands = true;
                if (operands || !takeCatalogue(arguments, k, options)) options.tableCommand.push_back(rest);
            }
            break;
        }
        if (takeCatalogue(arguments, i, options)) continue;
        std::string key = arg, value;
        bool hasValue = false;
        if (auto eq = arg.find('='); eq != std::string::npos && (arg.rfind("--drive=", 0) == 0 || arg.rfind("--device=", 0) == 0)) {
            key = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        } else if ((arg == "--drive" || arg == "--device") && i + 1 < arguments.size()) {
            value = arguments[++i];
            hasValue = true;
        }
        if (key == "--") {
            optionsEnded = true;
        } else if (key == "-h" || key == "--help") {
            options.help = true;
        } else if (key == "-V" || key == "--version") {
            options.version = true;
        } else if (key == "--drive") {
            options.error = hasValue ? takeDrive(value, options) : "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books";
        } else if (key == "--device") {
            options.error = hasValue ? takeDevice(value, options) : "--device needs NAME=TARGET, e.g. --device LPT1=/tmp/printer.txt";
        } else {
            options.error = "unknown option " + arg;
        }
    }
    for (size_t i = 0; i < tail.size(); ++i) options.dosTail += (i ? " " : "") + tail[i];
    return options;
}

std::string hostOptionsHelp() {
    return "Usage: qlptax [OPTION]... [/M | /C | /NOPIC]\n"
           "\n"
           "Payroll Tax Tables: installs, replaces and deletes the payroll withholding\n"
           "tables of a company and prints the built-in tables.\n"
           "Run it in the package's directory (the one holding COMMON.DAT and CONTROL.DAT)\n"
           "on a terminal of at least 80 x 25. On the session screen: F1 help, F6 the list\n"
           "of built-in tables, Shift-F3 deletes a table, F10 saves, Esc leaves unsaved.\n"
           "\n"
           "  /M                    monochrome colours\n"
           "  /C                    the package's colour scheme\n"
           "  /NOPIC                no title screen\n"
           "  --drive X=DIR         DOS drive X: is the host folder DIR\n"
           "                        (unmapped drives are the current folder)\n"
           "  --device NAME=TARGET  send LPT1..LPT3, LP43, COM1..COM4 or SCRN to a file or\n"
           "                        device node, or to a command when TARGET starts with '|'\n"
           "                        (e.g. --device 'LPT1=|lp -d office')\n"
           "  --                    end of the options; what follows is passed on as it is\n"
           "  -h, --help            show this text and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Exit status of a session: 0 saved or left by the user, 1 an error, 2 a wrong\n"
           "command line.\n";
}

}  // namespace qlp
