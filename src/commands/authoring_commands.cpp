#include "commands/authoring_commands.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/text_helpers.h"
#include "commands/check_command.h"
#include "commands/decimal_input.h"
#include "commands/import_command.h"
#include "commands/outdated_command.h"
#include "commands/withhold_command.h"

namespace qlp {

namespace {

constexpr int kUsage = 2;

constexpr std::array<std::string_view, 4> kCommands = {"--import", "--check", "--outdated", "--withhold"};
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
    std::string commandValue;  // --withhold TABLE
    std::map<std::string, std::string> values;
    bool married = false;
    std::vector<std::string> files;
    std::string error;
};

bool isCommand(std::string_view key) { return std::find(kCommands.begin(), kCommands.end(), key) != kCommands.end(); }

// Splits "--key=value"; the value of "--key value" is taken by the caller.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

Parsed parse(const std::vector<std::string>& arguments) {
    Parsed p;
    bool operands = false;
    for (size_t i = 0; i < arguments.size() && p.error.empty(); ++i) {
        const std::string& arg = arguments[i];
        if (operands || arg.rfind("--", 0) != 0 || arg == "--") {
            if (arg == "--" && !operands) operands = true;
            else p.files.push_back(arg);
            continue;
        }
        auto [key, value] = splitOption(arg);
        const bool takesValue = valueOptions().count(key) || key == "--withhold";
        if (takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                p.error = key + " needs a value";
                break;
            }
            value = arguments[++i];
        }
        if (isCommand(key)) {
            if (!p.command.empty()) p.error = "one of --import, --check, --outdated and --withhold at a time";
            if (value && key != "--withhold") p.error = "unknown option " + arg;
            p.command = key;
            p.commandValue = value.value_or("");
        } else if (key == "--married" && !value) {
            p.married = true;
        } else if (valueOptions().count(key)) {
            p.values[key] = *value;
        } else {
            p.error = "unknown option " + arg + " for these commands";
        }
    }
    return p;
}

// Each option's command, and the files each command takes.
std::string checkUsage(const Parsed& p) {
    for (const auto& [key, value] : p.values)
        if (valueOptions().at(key) != p.command) return key + " goes with " + valueOptions().at(key) + ", not " + p.command;
    if (p.married && p.command != "--withhold") return "--married goes with --withhold, not " + p.command;
    const size_t most = 1;
    const size_t least = p.command == "--withhold" ? 0 : 1;
    if (p.files.size() < least) return p.command + " needs a file";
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
    const bool ours = std::any_of(arguments.begin(), arguments.end(), [](const std::string& arg) {
        return arg == "--" ? false : isCommand(splitOption(arg).first);
    });
    if (!ours) return std::nullopt;
    const Parsed p = parse(arguments);
    if (!p.error.empty()) return usage(err, p.error);
    if (const std::string error = checkUsage(p); !error.empty()) return usage(err, error);

    if (p.command == "--check") return runCheck({.file = p.files[0]}, out, err, catalogue);
    if (p.command == "--outdated") return runOutdated({.file = p.files[0]}, out, err, catalogue);
    if (p.command == "--import") {
        ImportOptions o{.file = p.files[0], .into = p.values.at("--into"), .version = std::nullopt};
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
    const std::string key = splitOption(argument).first;
    return isCommand(key) || valueOptions().count(key) > 0 || argument == "--married";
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
