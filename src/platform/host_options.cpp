#include "platform/host_options.h"

#include <cctype>
#include <cstddef>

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
    for (const char* name : {"--show", "--export", "--export-builtin", "--diff", "--format", "--output"}) {
        const std::string option = name;
        if (arg == option || arg.rfind(option + "=", 0) == 0) return true;
    }
    return false;
}
}  // namespace

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    std::vector<std::string> tail;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (isTableCommandOption(arg)) {
            options.tableCommand.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        if (arg.rfind("--", 0) != 0) {
            tail.push_back(arg);
            continue;
        }
        std::string key = arg, value;
        if (auto eq = arg.find('='); eq != std::string::npos && (arg.rfind("--drive=", 0) == 0 || arg.rfind("--device=", 0) == 0)) {
            key = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if ((arg == "--drive" || arg == "--device") && i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (key == "--help") {
            options.help = true;
        } else if (key == "--version") {
            options.version = true;
        } else if (key == "--drive") {
            std::string name, dir;
            if (!splitAssignment(value, name, dir) || name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0]))) {
                options.error = "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books";
            } else {
                options.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))] = dir;
            }
        } else if (key == "--device") {
            std::string name, target;
            if (!splitAssignment(value, name, target)) {
                options.error = "--device needs NAME=TARGET, e.g. --device LPT1=/tmp/printer.txt";
            } else {
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (!name.empty() && name.back() == ':') name.pop_back();
                options.devices[name] = target;
            }
        } else {
            options.error = "unknown option " + arg;
        }
    }
    for (size_t i = 0; i < tail.size(); ++i) options.dosTail += (i ? " " : "") + tail[i];
    return options;
}

std::string hostOptionsHelp() {
    return "Usage: qlptax [--drive X=DIR]... [--device NAME=TARGET]... [/M | /C | /NOPIC]\n"
           "\n"
           "Payroll Tax Tables: installs, replaces and deletes the payroll withholding\n"
           "tables of a company and prints the built-in tables.\n"
           "Run it in the package's directory (the one holding COMMON.DAT and CONTROL.DAT).\n"
           "\n"
           "  /M                  monochrome colours\n"
           "  /C                  colour scheme of the package\n"
           "  /NOPIC              no title screen\n"
           "  --drive X=DIR       DOS drive X: is the host directory DIR\n"
           "                      (unmapped drives are the current directory)\n"
           "  --device NAME=TARGET  send LPT1..LPT3, LP43 or COM1..COM4 to a file or\n"
           "                      device node, or to a command when TARGET starts with '|'\n"
           "                      (e.g. --device 'LPT1=|lp -d office')\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

}  // namespace qlp
