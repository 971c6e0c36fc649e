#include "commands/authoring_commands.h"

#include <algorithm>
#include <array>
#include <map>

#include <CLI/CLI.hpp>

#include "base/text_helpers.h"
#include "commands/check_command.h"
#include "commands/decimal_input.h"
#include "commands/import_command.h"
#include "commands/outdated_command.h"
#include "commands/withhold_command.h"
#include "platform/command_line.h"

namespace qlp {

namespace {

constexpr int kUsage = 2;

// The commands, each naming what it takes as its value (a file, or the
// table of --withhold).
constexpr std::array<const char*, 4> kCommands = {"--import", "--check", "--outdated", "--withhold"};
// Options that take a value, and the commands they go with.
const std::map<std::string, std::string>& valueOptions() {
    static const std::map<std::string, std::string> options = {
        {"--into", "--import"},     {"--company-version", "--import"}, {"--wage", "--withhold"},
        {"--period", "--withhold"}, {"--allowances", "--withhold"},    {"--federal", "--withhold"},
        {"--fica", "--withhold"},   {"--state", "--withhold"}};
    return options;
}

struct Parsed {
    std::string command;
    std::string commandValue;  // the file, or the table of --withhold
    std::map<std::string, std::string> values;
    bool married = false;
    std::vector<std::string> files;
    std::string error;
};

// What the parser collects.
struct Collected {
    std::array<std::vector<std::string>, kCommands.size()> commands;
    std::map<std::string, std::vector<std::string>> values;
    bool married = false;
    std::vector<std::string> files;
};

void addOptions(CLI::App& app, Collected& c) {
    prepareParser(app);
    for (size_t i = 0; i < kCommands.size(); ++i) addValueOption(app, kCommands[i], c.commands[i]);
    for (const auto& entry : valueOptions()) addValueOption(app, entry.first, c.values[entry.first]);
    addFlag(app, "--married", c.married);
    app.add_option("files", c.files);
}

bool isCommand(const std::string& argument) {
    CLI::App app;
    prepareParser(app);
    std::array<std::vector<std::string>, kCommands.size()> ignored;
    for (size_t i = 0; i < kCommands.size(); ++i) addValueOption(app, kCommands[i], ignored[i]);
    return namesOption(app, argument);
}

// The one value given to an option; "" or the usage error.
std::string oneValue(const std::string& name, const std::vector<std::string>& values, std::string& into) {
    if (values.size() > 1) return name + " given twice";
    if (values.front().empty()) return name + " needs a value";
    into = values.front();
    return "";
}

Parsed parse(const std::vector<std::string>& arguments) {
    Parsed p;
    const SplitArguments split = splitAtOptionsEnd(arguments);
    Collected c;
    CLI::App app;
    addOptions(app, c);
    if ((p.error = parseArguments(app, split.options)).empty() && !app.remaining().empty())
        p.error = "unknown option " + app.remaining().front() + " for these commands";
    for (size_t i = 0; i < kCommands.size() && p.error.empty(); ++i) {
        if (c.commands[i].empty()) continue;
        if (!p.command.empty()) p.error = "one of --import, --check, --outdated and --withhold at a time";
        else p.error = oneValue(kCommands[i], c.commands[i], p.commandValue);
        if (p.error.ends_with(" needs a value"))
            p.error = std::string(kCommands[i]) + (i == 3 ? " needs a table, e.g. --withhold FD01" : " needs a file");
        p.command = kCommands[i];
    }
    for (const auto& [name, values] : c.values)
        if (!values.empty() && p.error.empty()) p.error = oneValue(name, values, p.values[name]);
    p.married = c.married;
    p.files = c.files;
    p.files.insert(p.files.end(), split.operands.begin(), split.operands.end());
    return p;
}

// Each option's command, and the files each command takes.
std::string checkUsage(const Parsed& p) {
    for (const auto& [key, value] : p.values)
        if (valueOptions().at(key) != p.command) return key + " goes with " + valueOptions().at(key) + ", not " + p.command;
    if (p.married && p.command != "--withhold") return "--married goes with --withhold, not " + p.command;
    // The file of a command is its value; only --withhold takes one more.
    const size_t most = p.command == "--withhold" ? 1 : 0;
    if (p.files.size() > most) return "too many files for " + p.command + ": '" + p.files[most] + "'";
    if (p.command == "--import" && !p.values.count("--into")) return "--import needs --into PRTAX.DAT, the company file to write";
    if (p.command == "--withhold" && !p.values.count("--wage")) return "--withhold needs --wage AMOUNT, e.g. --wage 500.00";
    return "";
}

int usage(std::ostream& err, const std::string& message) {
    err << "qlptax: " << message << "\nTry 'qlptax --help' for more information.\n";
    return kUsage;
}

// An amount of money per period; "" when it is one, else the message.
std::string takeMoney(const Parsed& p, const std::string& key, std::optional<int64_t>& into) {
    if (!p.values.count(key)) return "";
    into = parseDecimal(p.values.at(key), 2);
    if (!into || *into < 0 || *into > 99999999)
        return key + " takes an amount from 0 to 999999.99 (at most two decimals), not '" + p.values.at(key) + "'";
    return "";
}

std::string withholdOptions(const Parsed& p, WithholdOptions& o) {
    o.table = p.commandValue;
    o.file = p.files.empty() ? "" : p.files[0];
    o.married = p.married;
    std::optional<int64_t> wage;
    for (const auto& [key, target] : {std::pair{"--wage", &wage}, {"--federal", &o.federal}, {"--fica", &o.fica}, {"--state", &o.state}})
        if (std::string error = takeMoney(p, key, *target); !error.empty()) return error;
    o.wage = wage.value_or(0);
    if (p.values.count("--period")) {
        const std::optional<PayPeriod> period = payPeriodNamed(p.values.at("--period"));
        if (!period) return "--period takes weekly, biweekly, semimonthly, monthly, quarterly or annual, not '" + p.values.at("--period") + "'";
        o.period = *period;
    }
    if (p.values.count("--allowances")) {
        const std::optional<int64_t> n = parseDecimal(p.values.at("--allowances"), 0);
        if (!n || *n < 0 || *n > 99) return "--allowances takes a number from 0 to 99, not '" + p.values.at("--allowances") + "'";
        o.allowances = static_cast<int>(*n);
    }
    return "";
}

}  // namespace

std::optional<int> runAuthoringCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                       CatalogueSource catalogue) {
    const SplitArguments split = splitAtOptionsEnd(arguments);
    const bool ours = std::any_of(split.options.begin(), split.options.end(), isCommand);
    if (!ours) return std::nullopt;
    const Parsed p = parse(arguments);
    if (!p.error.empty()) return usage(err, p.error);
    if (const std::string error = checkUsage(p); !error.empty()) return usage(err, error);

    if (p.command == "--check") return runCheck({.file = p.commandValue}, out, err, catalogue);
    if (p.command == "--outdated") return runOutdated({.file = p.commandValue}, out, err, catalogue);
    if (p.command == "--import") {
        ImportOptions o{.file = p.commandValue, .into = p.values.at("--into"), .version = std::nullopt};
        if (p.values.count("--company-version")) {
            const std::string version = upperCase(p.values.at("--company-version"));
            if (version != "V26" && version != "V25")
                return usage(err, "--company-version takes V26 or V25, not '" + p.values.at("--company-version") + "'");
            o.version = version == "V26" ? TaxFileVersion::V26 : TaxFileVersion::V25;
        }
        return runImport(o, out, err, catalogue);
    }
    WithholdOptions o;
    if (const std::string error = withholdOptions(p, o); !error.empty()) return usage(err, error);
    return runWithhold(o, out, err, catalogue);
}

bool isAuthoringCommandOption(const std::string& argument) {
    Collected c;
    CLI::App app;
    addOptions(app, c);
    return namesOption(app, argument);
}

std::string authoringCommandsHelp() {
    return "  --check FILE        check a PRTAX.DAT or a catalogue file: brackets, amounts\n"
           "                      withheld, ranges, codes, slots, the FICA block\n"
           "                      (0 clean, 1 findings, 2 unusable file)\n"
           "  --import EXPORT --into PRTAX.DAT [--company-version V26|V25]\n"
           "                      an --export (JSON, or CSV into an existing file) back\n"
           "                      into a company file; nothing is written unless it\n"
           "                      passes --check, e.g.\n"
           "                      qlptax --import tables.json --into CO1/PRTAX.DAT\n"
           "  --outdated FILE     which tables of FILE differ from the catalogue's, and\n"
           "                      how (0 none, 1 some)\n"
           "  --withhold TABLE --wage AMOUNT [--period weekly|biweekly|semimonthly|\n"
           "             monthly|quarterly|annual] [--allowances N] [--married] [FILE]\n"
           "                      what a table (a slot of FILE, or a catalogue code)\n"
           "                      withholds from a wage, step by step, e.g.\n"
           "                      qlptax --withhold FD01 --wage 500 --period weekly\n"
           "                      (a check of the table: the package's payroll programs\n"
           "                      are what withhold); --federal, --fica, --state AMOUNT\n"
           "                      give the amount a wage basis needs per period\n";
}

}  // namespace qlp
