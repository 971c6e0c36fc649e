#include "commands/table_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/text_helpers.h"
#include "commands/catalogue_diff.h"
#include "commands/check_command.h"
#include "commands/decimal_input.h"
#include "commands/import_command.h"
#include "commands/outdated_command.h"
#include "commands/print_tables.h"
#include "commands/table_diff.h"
#include "commands/table_export.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "commands/withhold_command.h"
#include "platform/command_line.h"
#include "platform/dos_files.h"
#include "platform/program_location.h"
#include "taxdata/tax_file_layout.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

enum class Command {
    None,
    Show,
    Export,
    ExportBuiltIn,
    Diff,
    DiffYears,
    PrintTables,
    Import,
    Check,
    Outdated,
    Withhold,
    WithholdFile
};

// The commands: the option that names each, the values it takes (files;
// the table of --withhold) and how many more files may follow. A new
// command is a line here and a case in runTableCommand.
struct CommandSpec {
    Command command;
    const char* name;
    int files;
    int optionalFiles = 0;
};
constexpr CommandSpec kCommands[] = {
    {Command::Show, "--show", 1},
    {Command::Export, "--export", 1},
    {Command::ExportBuiltIn, "--export-builtin", 0},
    {Command::Diff, "--diff", 2},
    {Command::DiffYears, "--diff-years", 2},
    {Command::PrintTables, "--print-tables", 0},
    {Command::Import, "--import", 1},
    {Command::Check, "--check", 1},
    {Command::Outdated, "--outdated", 1},
    {Command::Withhold, "--withhold", 1, 1},
    {Command::WithholdFile, "--withhold-file", 1, 1},
};

// The options that go with some of the commands, and the commands each goes
// with; what to say when one is given without a command.
enum class Setting {
    Format,
    Output,
    Range,
    CompanyVersion,
    Into,
    Withhold  // the options of --withhold, taken by their names
};
struct SettingSpec {
    Setting setting;
    const char* name;
    std::vector<Command> goesWith;
    const char* withoutCommand = nullptr;  // nullptr: "NAME goes with COMMANDS"
    bool flag = false;                     // takes no value
};
const SettingSpec kSettings[] = {
    {Setting::Format,
     "--format",
     {Command::Export, Command::ExportBuiltIn},
     "--format and --output go with --export, --export-builtin or --print-tables"},
    {Setting::Output,
     "--output",
     {Command::Export, Command::ExportBuiltIn, Command::PrintTables, Command::WithholdFile},
     "--format and --output go with --export, --export-builtin or --print-tables"},
    {Setting::Range, "--range", {Command::PrintTables}},
    {Setting::CompanyVersion,
     "--company-version",
     {Command::PrintTables, Command::Import, Command::Withhold, Command::WithholdFile}},
    {Setting::Into, "--into", {Command::Import}},
    {Setting::Withhold, "--wage", {Command::Withhold}},
    {Setting::Withhold, "--period", {Command::Withhold}},
    {Setting::Withhold, "--allowances", {Command::Withhold}},
    {Setting::Withhold, "--second-allowances", {Command::Withhold}},
    {Setting::Withhold, "--federal", {Command::Withhold}},
    {Setting::Withhold, "--fica", {Command::Withhold}},
    {Setting::Withhold, "--state", {Command::Withhold}},
    {Setting::Withhold, "--married", {Command::Withhold}, nullptr, true},
    {Setting::Withhold, "--status", {Command::Withhold}},
    {Setting::Withhold, "--w4", {Command::Withhold}},
    {Setting::Withhold, "--step2", {Command::Withhold}, nullptr, true},
    {Setting::Withhold, "--credits", {Command::Withhold}},
    {Setting::Withhold, "--other-income", {Command::Withhold}},
    {Setting::Withhold, "--deductions", {Command::Withhold}},
    {Setting::Withhold, "--extra", {Command::Withhold}},
    {Setting::Withhold, "--year-to-date", {Command::Withhold}},
};

struct CommandLine {
    Command command = Command::None;
    std::string commandName;
    ExportFormat format = ExportFormat::Json;
    std::string output;
    bool outputGiven = false;
    std::vector<std::string> files;
    PrintTablesRequest print;  // --print-tables: --range and --company-version
    bool companyVersionGiven = false;
    std::string into;          // --import
    WithholdOptions withhold;  // --withhold: its settings; table and file come last
};

const char* nameOf(Command command) {
    for (const CommandSpec& spec : kCommands)
        if (spec.command == command) return spec.name;
    return "";
}

// "A", "A or B", "A, B or C" (joined with "and" for and).
std::string listOf(const std::vector<std::string>& names, const char* last = " or ") {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? last : ", ";
        text += names[i];
    }
    return text;
}

std::string commandNames(const std::vector<Command>& commands) {
    std::vector<std::string> names;
    names.reserve(commands.size());
    for (Command command : commands) names.emplace_back(nameOf(command));
    return listOf(names);
}

// Takes the value of a setting into line; "" or the usage error.
std::string takeSetting(const SettingSpec& spec, const std::string& value, CommandLine& line) {
    switch (spec.setting) {
    case Setting::Format:
        if (const std::string format = upperCase(value); format == "JSON" || format == "CSV" || format == "CATALOGUE") {
            line.format = format == "JSON"  ? ExportFormat::Json
                          : format == "CSV" ? ExportFormat::Csv
                                            : ExportFormat::Catalogue;
            return "";
        }
        return "--format takes json, csv or catalogue, not '" + value + "'";
    case Setting::Output:
        line.output = value;
        line.outputGiven = true;
        return "";
    case Setting::Range: {
        // Table codes are upper case; the command line takes them in either.
        std::string error;
        parseTableRange(upperCase(value), line.print, error);
        return error;
    }
    case Setting::CompanyVersion:
        if (const std::string version = upperCase(value); version == "V26" || version == "V25") {
            line.print.version = version == "V26" ? TaxFileVersion::V26 : TaxFileVersion::V25;
            line.companyVersionGiven = true;
            return "";
        }
        return "--company-version takes V26 or V25, not '" + shownInput(value) + "'";
    case Setting::Into: line.into = value; return "";
    case Setting::Withhold: break;
    }
    return takeWithholdOption(spec.name, value, line.withhold);
}

// The values the parser collected for each command and setting.
struct ParsedValues {
    std::array<std::vector<std::string>, std::extent_v<decltype(kCommands)>> commands;
    std::array<bool, std::extent_v<decltype(kCommands)>> flags{};
    std::array<std::vector<std::string>, std::extent_v<decltype(kSettings)>> settings;
    std::array<bool, std::extent_v<decltype(kSettings)>> settingFlags{};
    std::vector<std::string> files;
};

// The parser of the table commands, filling values.
void addCommandOptions(CLI::App& app, ParsedValues& values) {
    prepareParser(app);
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (kCommands[i].files == 0) {
            addFlag(app, kCommands[i].name, values.flags[i]);
        } else {
            addValueOption(app, kCommands[i].name, values.commands[i], kCommands[i].files);
        }
    }
    for (size_t i = 0; i < std::size(kSettings); ++i) {
        if (kSettings[i].flag) {
            addFlag(app, kSettings[i].name, values.settingFlags[i]);
        } else {
            addValueOption(app, kSettings[i].name, values.settings[i]);
        }
    }
    app.add_option("files", values.files);
}

// The one command given, its files taken; "" or the usage error.
std::string takeCommand(const CLI::App& app, const ParsedValues& values, CommandLine& line) {
    size_t given = 0;
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandSpec& spec = kCommands[i];
        if (app.get_option(spec.name)->count() == 0) continue;
        ++given;
        line.command = spec.command;
        line.commandName = spec.name;
        for (const std::string& file : values.commands[i])
            if (!file.empty()) line.files.push_back(file);
    }
    if (given <= 1) return "";
    std::vector<std::string> names;
    for (const CommandSpec& spec : kCommands) names.emplace_back(spec.name);
    return "one of " + listOf(names, " and ") + " at a time";
}

// The settings given, each with the command; "" or the usage error.
std::string takeSettings(const ParsedValues& values, CommandLine& line) {
    for (size_t i = 0; i < std::size(kSettings); ++i) {
        const SettingSpec& spec = kSettings[i];
        if (values.settings[i].size() > 1) return std::string(spec.name) + " given twice";
        for (const std::string& value : values.settings[i]) {
            if (value.empty()) return std::string(spec.name) + " needs a value";
            if (std::string error = takeSetting(spec, value, line); !error.empty()) return error;
        }
        if (values.settingFlags[i])
            if (std::string error = takeSetting(spec, "", line); !error.empty()) return error;
        if (values.settings[i].empty() && !values.settingFlags[i]) continue;
        const std::string goesWith = std::string(spec.name) + " goes with " + commandNames(spec.goesWith);
        if (line.command == Command::None) return spec.withoutCommand != nullptr ? spec.withoutCommand : goesWith;
        if (std::find(spec.goesWith.begin(), spec.goesWith.end(), line.command) == spec.goesWith.end())
            return goesWith + ", not " + line.commandName;
    }
    return "";
}

// The files the command takes: as many as it needs, no more; and the
// settings a command cannot do without.
std::string checkFiles(const CommandLine& line) {
    if (line.command == Command::None) return "no table command given";
    size_t needed = 0;
    size_t most = 0;
    for (const CommandSpec& spec : kCommands) {
        if (spec.command != line.command) continue;
        needed = static_cast<size_t>(spec.files);
        most = needed + static_cast<size_t>(spec.optionalFiles);
    }
    if (line.format == ExportFormat::Catalogue && line.command != Command::ExportBuiltIn)
        return "--format catalogue goes with --export-builtin";
    if (line.files.size() < needed) {
        if (line.command == Command::Withhold) return "--withhold needs a table, e.g. --withhold FD01";
        return line.commandName + (needed == 2 ? " needs two files" : " needs a file");
    }
    if (line.files.size() > most) return "too many files for " + line.commandName + ": '" + line.files[most] + "'";
    if (line.command == Command::Import && line.into.empty())
        return "--import needs --into PRTAX.DAT, the company file to write";
    return "";
}

// The command line of a table command; "" or the usage error.
std::string parseCommandLine(const std::vector<std::string>& arguments, CommandLine& line) {
    const SplitArguments split = splitAtOptionsEnd(arguments);
    ParsedValues values;
    CLI::App app;
    addCommandOptions(app, values);
    if (std::string error = parseArguments(app, split.options); !error.empty()) return error;
    for (const std::string& unknown : app.remaining()) return "unknown option " + shownInput(unknown);
    if (std::string error = takeCommand(app, values, line); !error.empty()) return error;
    line.files.insert(line.files.end(), values.files.begin(), values.files.end());
    line.files.insert(line.files.end(), split.operands.begin(), split.operands.end());
    if (std::string error = takeSettings(values, line); !error.empty()) return error;
    return checkFiles(line);
}

}  // namespace

bool isTableCommandOption(const std::string& argument) {
    ParsedValues values;
    CLI::App app;
    addCommandOptions(app, values);
    return namesOption(app, argument);
}

namespace {

int usageError(std::ostream& err, const std::string& message) {
    err << usageText(message);
    return kCommandUsage;
}

// Writes the result as it is made, to standard output or into the output
// file, which is replaced whole once the result is complete.
template <typename Write>
int deliverStream(DosFileSystem& files, const CommandLine& line, Write write, std::ostream& out, std::ostream& err) {
    if (line.outputGiven) {
        std::string reason;
        if (!writeExportStream(files, line.output, write, reason)) {
            err << "qlptax: " << line.output << ": " << reason << '\n';
            return kCommandFailed;
        }
        return kCommandDone;
    }
    write(out);
    out.flush();
    if (!out) {
        err << "qlptax: cannot write to standard output\n";
        return kCommandFailed;
    }
    return kCommandDone;
}

// Whether the second file holds bytes that the compared fields do not
// explain: the first file with the second's fields written over it (the
// reserved note bytes kept as the first has them) is not the second file.
// The two layouts never match byte for byte, so only files of one layout
// are compared so.
bool differOutsideFields(const std::vector<TaxTableSet>& sets, const std::vector<std::vector<uint8_t>>& bytes) {
    if (sets[0].version != sets[1].version || bytes[0] == bytes[1]) return false;
    TaxTableSet second = sets[1];
    for (int n = 1; n <= kSlotCount; ++n) second.slots[n].note = sets[0].slots[n].note;
    const TaxFileLayout& layout = sets[0].version == TaxFileVersion::V26 ? kTaxFileLayoutV26 : kTaxFileLayoutV25;
    return encodeTaxFile(second, bytes[0], layout) != bytes[1];
}

// --diff: status 0 for the same tables, also when bytes outside the compared
// fields differ (a line says so), 1 for tables that differ, 2 when that
// could not be written.
int runDiff(const CommandLine& line, const std::vector<TaxTableSet>& sets,
            const std::vector<std::vector<uint8_t>>& bytes, std::ostream& out, std::ostream& err) {
    OutputSink sink(out);
    DiffLines lines(sink, "--- " + line.files[0] + "\n+++ " + line.files[1] + "\n");
    diffTaxSets(lines, sets[0], sets[1]);
    const bool tablesDiffer = lines.count() > 0;
    if (differOutsideFields(sets, bytes)) {
        lines.begin().append(kDiffersOutsideFields);
        lines.end();
    }
    sink.flush();
    out.flush();
    if (!out) {
        err << "qlptax: cannot write to standard output\n";
        return kCommandUsage;
    }
    return tablesDiffer ? kCommandFailed : kCommandDone;
}

// The commands for tables a user maintains read their files themselves;
// nullopt for the others.
std::optional<int> runAuthoringCommand(CommandLine& line, std::ostream& out, std::ostream& err,
                                       CatalogueSource catalogue) {
    switch (line.command) {
    case Command::Check: return runCheck({.file = line.files[0]}, out, err, catalogue);
    case Command::Outdated: return runOutdated({.file = line.files[0]}, out, err, catalogue);
    case Command::Import: {
        // --company-version only names a layout when it was given.
        std::optional<TaxFileVersion> version;
        if (line.companyVersionGiven) version = line.print.version;
        return runImport({.file = line.files[0], .into = line.into, .version = version}, out, err, catalogue);
    }
    case Command::DiffYears: return runDiffYears(line.files[0], line.files[1], installedUpdatesDirectory(), out, err);
    case Command::Diff: return diffOfCatalogueFiles(line.files[0], line.files[1], out, err);
    case Command::Withhold:
        line.withhold.table = line.files[0];
        line.withhold.file = line.files.size() > 1 ? line.files[1] : "";
        if (line.companyVersionGiven) line.withhold.companyVersion = line.print.version;
        return runWithhold(line.withhold, out, err, catalogue);
    case Command::WithholdFile:
        return runWithholdRegister({line.files[0], line.files.size() > 1 ? line.files[1] : "",
                                    line.outputGiven ? std::optional(line.output) : std::nullopt,
                                    line.companyVersionGiven ? std::optional(line.print.version) : std::nullopt},
                                   out, err, catalogue);
    default: return std::nullopt;
    }
}

}  // namespace

int runTableCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    CatalogueSource catalogue) {
    CommandLine line;
    if (const std::string error = parseCommandLine(arguments, line); !error.empty()) return usageError(err, error);
    if (const std::optional<int> status = runAuthoringCommand(line, out, err, catalogue)) return *status;

    DosFileSystem files;
    const int unreadable = line.command == Command::Diff ? kCommandUsage : kCommandFailed;
    std::vector<TaxTableSet> sets(line.files.size());
    std::vector<std::vector<uint8_t>> bytes(line.files.size());
    for (size_t i = 0; i < line.files.size(); ++i) {
        TaxFileSnapshot seen;
        const TaxFileOutcome read = readHostTaxFile(files, line.files[i], sets[i], &seen);
        if (!read.read()) {
            err << "qlptax: " << line.files[i] << ": " << taxFileRefusal(line.files[i], read) << '\n';
            return unreadable;
        }
        bytes[i] = std::move(seen.bytes);
    }

    switch (line.command) {
    case Command::Show:
        return deliverStream(
            files, line, [&](std::ostream& o) { writeTaxSetText(o, sets[0], catalogue); }, out, err);
    case Command::Export: {
        // The whole file (not only what the reader looks at): the export
        // carries the bytes its fields do not give, a long tail too.
        std::vector<uint8_t> whole;
        readHostBytes(files, line.files[0], kLargestTaxFile, whole);
        return deliverStream(
            files, line, [&](std::ostream& o) { writeTaxSetExport(o, sets[0], line.format, whole); }, out, err);
    }
    case Command::ExportBuiltIn:
        return deliverStream(
            files, line, [&](std::ostream& o) { writeBuiltInExport(o, line.format, catalogue); }, out, err);
    case Command::PrintTables:
        return printTablesCommand(line.print, line.outputGiven ? line.output : std::string(), catalogue, out, err);
    case Command::Diff: return runDiff(line, sets, bytes, out, err);
    default: break;  // None, and the commands run before the files are read
    }
    return kCommandUsage;
}

std::optional<bool> withholdSettingTakesValue(const std::string& name) {
    for (const SettingSpec& spec : kSettings)
        if (name == spec.name &&
            std::find(spec.goesWith.begin(), spec.goesWith.end(), Command::Withhold) != spec.goesWith.end())
            return !spec.flag;
    return std::nullopt;
}

}  // namespace qlp
