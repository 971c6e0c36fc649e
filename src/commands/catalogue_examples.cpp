#include "commands/catalogue_examples.h"

#include <sstream>
#include <string>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/decimal_input.h"
#include "commands/table_commands.h"
#include "commands/table_text.h"
#include "platform/output_devices.h"
#include "taxdata/table_rules.h"

namespace qlp {

namespace {

// The example's options as arguments of --withhold. A catalogue comes from
// anywhere: only the settings of --withhold are taken, and no file, so that
// an example can make --check read or write nothing but the catalogue's
// own tables. "" or why not.
std::string exampleArguments(const CatalogueExample& example, std::vector<std::string>& arguments) {
    arguments = {"--withhold", example.code};
    const std::vector<std::string> words = splitCommandWords(example.options);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::optional<bool> takesValue = withholdSettingTakesValue(name);
        if (!takesValue) return "'" + printableText(word) + "' is not an option of --withhold";
        arguments.push_back(word);
        if (*takesValue && equals == std::string::npos) {
            if (i + 1 >= words.size()) return name + " has no value";
            arguments.push_back(words[++i]);
        }
    }
    return "";
}

// The amount of the "WITHHELD: 12.34 weekly" line, in cents.
std::optional<int64_t> withheldAmount(const std::string& steps) {
    std::istringstream lines(steps);
    std::optional<int64_t> amount;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("WITHHELD: ")) continue;
        const std::string rest = line.substr(10);
        amount = parseDecimal(rest.substr(0, rest.find(' ')), 2);
    }
    return amount;
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.starts_with("qlptax: ")) line.erase(0, 8);
    return line;
}

}  // namespace

std::vector<CheckFinding> checkCatalogueExamples(CatalogueSource catalogue) {
    std::vector<CheckFinding> findings;
    for (const CatalogueExample& example : catalogueRules(catalogue).examples) {
        CheckFinding finding{.where = "line " + std::to_string(example.line), .code = example.code, .field = "EXAMPLE"};
        const std::string options = "\"" + printableText(example.options) + "\"";
        std::vector<std::string> arguments;
        if (const std::string refused = exampleArguments(example, arguments); !refused.empty()) {
            finding.problem = options + " cannot be worked: " + refused;
            findings.push_back(finding);
            continue;
        }
        std::ostringstream out, err;
        const int status = runTableCommand(arguments, out, err, catalogue);
        const std::optional<int64_t> amount = status == 0 ? withheldAmount(out.str()) : std::nullopt;
        if (!amount) {
            finding.problem = options + " cannot be worked: " + firstLine(err.str());
        } else if (*amount != example.amount) {
            finding.problem =
                options + " gives " + decimalText(*amount, 2) + ", the example says " + decimalText(example.amount, 2);
        } else {
            continue;
        }
        findings.push_back(finding);
    }
    return findings;
}

}  // namespace qlp
