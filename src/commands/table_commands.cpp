#include "commands/table_commands.h"

#include <sstream>
#include <string_view>

#include "base/text_helpers.h"
#include "commands/table_diff.h"
#include "commands/table_export.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"

namespace qlp {

namespace {

enum class Command { None, Show, Export, ExportBuiltIn, Diff };

struct CommandLine {
    Command command = Command::None;
    std::string commandName;
    ExportFormat format = ExportFormat::Json;
    bool formatGiven = false;
    std::string output;
    bool outputGiven = false;
    std::vector<std::string> files;
    std::string error;  // a usage error
};

size_t filesNeeded(Command command) {
    switch (command) {
    case Command::Show:
    case Command::Export: return 1;
    case Command::Diff: return 2;
    default: return 0;
    }
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool operandsOnly = false;
    for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        const std::string& arg = arguments[i];
        if (operandsOnly || arg.rfind("--", 0) != 0) {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        std::string key = arg;
        std::string value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            key = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (key == "--format" || key == "--output") {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    line.error = key + " needs a value";
                    break;
                }
                value = arguments[++i];
            }
            if (key == "--output") {
                line.output = value;
                line.outputGiven = true;
                if (value.empty()) line.error = "--output needs a file name";
            } else if (const std::string format = upperCase(value); format == "JSON" || format == "CSV") {
                line.format = format == "JSON" ? ExportFormat::Json : ExportFormat::Csv;
                line.formatGiven = true;
            } else {
                line.error = "--format takes json or csv, not '" + value + "'";
            }
            continue;
        }
        Command command = Command::None;
        if (key == "--show") command = Command::Show;
        if (key == "--export") command = Command::Export;
        if (key == "--export-builtin") command = Command::ExportBuiltIn;
        if (key == "--diff") command = Command::Diff;
        if (command == Command::None || hasValue) {
            line.error = "unknown option " + arg;
        } else if (line.command != Command::None) {
            line.error = "one of --show, --export, --export-builtin and --diff at a time";
        } else {
            line.command = command;
            line.commandName = key;
        }
    }
    if (!line.error.empty()) return line;
    const size_t needed = filesNeeded(line.command);
    if (line.command == Command::None) {
        line.error = "--format and --output go with --export or --export-builtin";
    } else if ((line.formatGiven || line.outputGiven) && line.command != Command::Export && line.command != Command::ExportBuiltIn) {
        line.error = "--format and --output go with --export or --export-builtin, not " + line.commandName;
    } else if (line.files.size() < needed) {
        line.error = line.commandName + (needed == 2 ? " needs two files" : " needs a file");
    } else if (line.files.size() > needed) {
        line.error = "too many files for " + line.commandName + ": '" + line.files[needed] + "'";
    }
    return line;
}

int usageError(std::ostream& err, const std::string& message) {
    err << "qlptax: " << message << "\nTry 'qlptax --help' for more information.\n";
    return kCommandUsage;
}

// Writes the result to standard output, or to the output file whole.
int deliver(DosFileSystem& files, const CommandLine& line, const std::string& text, std::ostream& out, std::ostream& err) {
    std::string reason;
    if (line.outputGiven) {
        if (!writeExportFile(files, line.output, text, reason)) {
            err << "qlptax: " << line.output << ": " << reason << '\n';
            return kCommandFailed;
        }
        return kCommandDone;
    }
    out << text << std::flush;
    if (!out) {
        err << "qlptax: cannot write to standard output\n";
        return kCommandFailed;
    }
    return kCommandDone;
}

}  // namespace

int runTableCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const CommandLine line = parseCommandLine(arguments);
    if (!line.error.empty()) return usageError(err, line.error);

    DosFileSystem files;
    const int unreadable = line.command == Command::Diff ? kCommandUsage : kCommandFailed;
    std::vector<TaxTableSet> sets(line.files.size());
    for (size_t i = 0; i < line.files.size(); ++i) {
        std::string reason;
        if (!loadTaxFile(files, line.files[i], sets[i], reason)) {
            err << "qlptax: " << line.files[i] << ": " << reason << '\n';
            return unreadable;
        }
    }

    switch (line.command) {
    case Command::Show: {
        std::ostringstream text;
        writeTaxSetText(text, sets[0]);
        return deliver(files, line, text.str(), out, err);
    }
    case Command::Export: return deliver(files, line, exportTaxSet(sets[0], line.format), out, err);
    case Command::ExportBuiltIn: return deliver(files, line, exportBuiltInTables(line.format), out, err);
    case Command::Diff: {
        const std::vector<std::string> differences = diffTaxSets(sets[0], sets[1]);
        if (differences.empty()) return kCommandDone;
        std::ostringstream text;
        text << "--- " << line.files[0] << "\n+++ " << line.files[1] << '\n';
        for (const std::string& difference : differences) text << difference << '\n';
        // A difference found is status 1; one that could not be written is 2.
        return deliver(files, line, text.str(), out, err) == kCommandDone ? kCommandFailed : kCommandUsage;
    }
    case Command::None: break;
    }
    return kCommandUsage;
}

std::string tableCommandsHelp() {
    return "\n"
           "Table commands (no screen; the result goes to standard output):\n"
           "  --show FILE         print a PRTAX.DAT of either layout as text\n"
           "  --export FILE [--format json|csv] [--output OUT]\n"
           "                      its tables as JSON (the default) or CSV\n"
           "  --export-builtin [--format json|csv] [--output OUT]\n"
           "                      the built-in tables, in the order they are stored\n"
           "  --output OUT        write the export to the file OUT instead; it is\n"
           "                      replaced whole, never left half written\n"
           "  --diff FILE1 FILE2  compare two PRTAX.DAT files and print what differs\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be read or written, 2 bad usage.\n"
           "--diff: 0 the files hold the same tables, 1 they differ, 2 a file could\n"
           "not be read.\n";
}

}  // namespace qlp
