#include "taxdata/tax_table.h"

namespace qlp {

namespace {
std::string_view trimBlanksTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}
}  // namespace

void clearTable(TaxTable& table) {
    table.name.clear();
    table.wageBasis.clear();
    table.basisPercent = 0;
    table.amountType = "0";
    table.limit = 0;
    table.standardDeduction = 0;
    table.exemption = 0;
    table.credit = 0;
    for (auto& bracket : table.brackets) bracket = TaxBracket{};
}

void clearSlot(TaxTableSet& set, int slot) {
    if (slot < 1 || slot > kSlotCount) return;
    clearTable(set.slots[slot]);
}

std::string tableCodeOf(std::string_view name) { return std::string(trimBlanksTabs(name).substr(0, 4)); }

std::string_view fullTableCode(std::string_view name) { return trimBlanksTabs(name.substr(0, name.find(':'))); }

std::string_view wageBasisText(std::string_view code) {
    code = trimBlanksTabs(code);
    if (code == "1" || code == "N") return "NET OF FEDERAL";
    if (code == "2") return "NET OF FICA";
    if (code == "3") return "NET OF STATE";
    if (code == "4") return "FEDERAL";
    if (code == "5") return "FICA";
    if (code == "6") return "STATE";
    return "GROSS";
}

int32_t rescalePercent(int32_t fiveDecimals) {
    // floor(v / 100 + 0.5) == floor((v + 50) / 100), done in whole numbers.
    const int64_t shifted = static_cast<int64_t>(fiveDecimals) + 50;
    int64_t quotient = shifted / 100;
    if (shifted % 100 != 0 && shifted < 0) --quotient;
    return static_cast<int32_t>(quotient);
}

int bracketsInForce(const TaxTable& table) {
    for (int k = 1; k <= kMaxBrackets; ++k)
        if (table.brackets[k].notOver == kNoUpperBound) return k;
    return kMaxBrackets;
}

}  // namespace qlp
