#include "commands/table_commands.h"

#include <sstream>
#include <string_view>

#include "base/text_helpers.h"
#include "commands/table_diff.h"
#include "commands/print_tables.h"
#include "commands/table_export.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"

namespace qlp {

namespace {

enum class Command { None, Show, Export, ExportBuiltIn, Diff, PrintTables };

struct CommandLine {
    Command command = Command::None;
    std::string commandName;
    ExportFormat format = ExportFormat::Json;
    bool formatGiven = false;
    std::string output;
    bool outputGiven = false;
    std::vector<std::string> files;
    PrintTablesRequest print;  // --print-tables: --range and --company-version
    bool printOptionGiven = false;
    std::string printOption;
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
        if (key == "--format" || key == "--output" || key == "--range" || key == "--company-version") {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    line.error = key + " needs a value";
                    break;
                }
                value = arguments[++i];
            }
            if (key == "--range" || key == "--company-version") {
                line.printOptionGiven = true;
                line.printOption = key;
                if (key == "--range") {
                    parseTableRange(value, line.print, line.error);
                } else if (const std::string version = upperCase(value); version == "V26" || version == "V25") {
                    line.print.version = version == "V26" ? TaxFileVersion::V26 : TaxFileVersion::V25;
                } else {
                    line.error = "--company-version takes V26 or V25, not '" + value + "'";
                }
            } else if (key == "--output") {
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
        if (key == "--print-tables") command = Command::PrintTables;
        if (command == Command::None || hasValue) {
            line.error = "unknown option " + arg;
        } else if (line.command != Command::None) {
            line.error = "one of --show, --export, --export-builtin, --diff and --print-tables at a time";
        } else {
            line.command = command;
            line.commandName = key;
        }
    }
    if (!line.error.empty()) return line;
    const size_t needed = filesNeeded(line.command);
    const bool exports = line.command == Command::Export || line.command == Command::ExportBuiltIn;
    if (line.command == Command::None) {
        line.error = line.printOptionGiven ? line.printOption + " goes with --print-tables"
                                           : "--format and --output go with --export, --export-builtin or --print-tables";
    } else if (line.formatGiven && !exports) {
        line.error = "--format goes with --export or --export-builtin, not " + line.commandName;
    } else if (line.outputGiven && !exports && line.command != Command::PrintTables) {
        line.error = "--output goes with --export, --export-builtin or --print-tables, not " + line.commandName;
    } else if (line.printOptionGiven && line.command != Command::PrintTables) {
        line.error = line.printOption + " goes with --print-tables, not " + line.commandName;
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

int runTableCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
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
        writeTaxSetText(text, sets[0], catalogue);
        return deliver(files, line, text.str(), out, err);
    }
    case Command::Export: return deliver(files, line, exportTaxSet(sets[0], line.format), out, err);
    case Command::ExportBuiltIn: return deliver(files, line, exportBuiltInTables(line.format, catalogue), out, err);
    case Command::PrintTables: {
        std::string report;
        std::string reason;
        if (!printTables(line.print, catalogue, report, reason)) {
            err << "qlptax: " << reason << '\n';
            return kCommandFailed;
        }
        return deliver(files, line, report, out, err);
    }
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
           "  --print-tables [--range FROM:TO] [--company-version V26|V25] [--output OUT]\n"
           "                      the tax table report, as PRINT TAX TABLES writes it to\n"
           "                      a file with printer 1's settings of ./COMMON.DAT\n"
           "  --range FROM:TO     the tables whose codes lie from FROM to TO (AL:AM);\n"
           "                      without it every state and local table\n"
           "  --company-version V26|V25\n"
           "                      the catalogue list and percentages of a company of\n"
           "                      that layout (V26 unless given)\n"
           "  --output OUT        write the result to the file OUT instead; it is\n"
           "                      replaced whole, never left half written\n"
           "  --diff FILE1 FILE2  compare two PRTAX.DAT files and print what differs\n"
           "  --catalogue FILE    with any command or the session: the tables, lists and\n"
           "                      report layout of FILE instead of the built-in ones\n"
           "                      (the format of data/builtin.dat)\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be read or written, 2 bad usage.\n"
           "--diff: 0 the files hold the same tables, 1 they differ, 2 a file could\n"
           "not be read.\n";
}

}  // namespace qlp
