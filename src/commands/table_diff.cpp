#include "commands/table_diff.h"

#include <algorithm>
#include <cstdint>

#include "base/text_helpers.h"
#include "commands/table_text.h"

namespace qlp {

namespace {

std::string quoted(std::string_view text) { return "\"" + printableText(text) + "\""; }

// A basis code with its report text: "0" and "G" both print as GROSS.
std::string basisText(std::string_view code) { return quoted(code) + " (" + std::string(wageBasisText(code)) + ")"; }

// A header text without the blanks that pad it to its width (the widths
// differ between the layouts).
std::string unpadded(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return quoted(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// A bracket percentage on the 5-decimal scale, so that the two layouts
// compare by value.
int64_t fiveDecimals(int32_t percent, TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? percent : int64_t{percent} * 100;
}

class Differences {
public:
    void compare(const std::string& what, const std::string& first, const std::string& second) {
        if (first != second) add(what, first, second);
    }
    void add(const std::string& what, const std::string& first, const std::string& second) {
        lines.push_back(what + ": " + first + " -> " + second);
    }
    std::vector<std::string> lines;
};

void compareTables(Differences& d, const std::string& where, const TaxTable& a, TaxFileVersion versionA,
                   const TaxTable& b, TaxFileVersion versionB) {
    d.compare(where + "NAME", quoted(a.name), quoted(b.name));
    // Within a layout the stored code counts; across the layouts, whose codes
    // differ ("0" and "G" for gross), its meaning.
    if (versionA == versionB ? a.wageBasis != b.wageBasis : wageBasisText(a.wageBasis) != wageBasisText(b.wageBasis))
        d.add(where + "WAGE BASIS", basisText(a.wageBasis), basisText(b.wageBasis));
    // The current-only fields, where both layouts have them.
    if (versionA == TaxFileVersion::V26 && versionB == TaxFileVersion::V26) {
        d.compare(where + "PERCENTAGE OF BASIS", amountText(a.basisPercent, kBasisPercentMask),
                  amountText(b.basisPercent, kBasisPercentMask));
        d.compare(where + "TYPE", quoted(a.amountType), quoted(b.amountType));
        d.compare(where + "LIMIT", amountText(a.limit, kTableAmountMask), amountText(b.limit, kTableAmountMask));
    }
    d.compare(where + "STD DED", amountText(a.standardDeduction, kTableAmountMask),
              amountText(b.standardDeduction, kTableAmountMask));
    d.compare(where + "EXEMP", amountText(a.exemption, kTableAmountMask), amountText(b.exemption, kTableAmountMask));
    d.compare(where + "CREDIT", amountText(a.credit, kTableAmountMask), amountText(b.credit, kTableAmountMask));

    const int countA = bracketsShown(a, versionA);
    const int countB = bracketsShown(b, versionB);
    for (int k = 1; k <= std::max(countA, countB); ++k) {
        const std::string at = where + "BRACKET " + std::to_string(k);
        if (k > countA || k > countB) {
            d.lines.push_back(at + ": " + (k > countA ? "only in the second file" : "only in the first file"));
            continue;
        }
        const TaxBracket& x = a.brackets[k];
        const TaxBracket& y = b.brackets[k];
        d.compare(at + ", BUT NOT OVER", amountText(x.notOver, kBracketAmountMask),
                  amountText(y.notOver, kBracketAmountMask));
        d.compare(at + ", TO BE WITHHELD", amountText(x.baseAmount, kBracketAmountMask),
                  amountText(y.baseAmount, kBracketAmountMask));
        if (fiveDecimals(x.percent, versionA) != fiveDecimals(y.percent, versionB))
            d.add(at + ", PLUS", amountText(x.percent, percentMask(versionA)),
                  amountText(y.percent, percentMask(versionB)));
    }
}

}  // namespace

std::vector<std::string> diffTables(const std::string& where, const TaxTable& first, const TaxTable& second) {
    Differences d;
    compareTables(d, where, first, TaxFileVersion::V26, second, TaxFileVersion::V26);
    return d.lines;
}

std::vector<std::string> diffTaxSets(const TaxTableSet& first, const TaxTableSet& second) {
    Differences d;
    d.compare("LAYOUT", std::string(layoutName(first.version)), std::string(layoutName(second.version)));
    d.compare("TABLES IN USE", std::to_string(first.tableCount), std::to_string(second.tableCount));
    for (const FicaField& field : ficaFields()) {
        const std::string_view mask = field.isRate ? kRateMask : kLimitMask;
        std::string label(field.label);
        label.pop_back();  // the colon
        d.compare(label, amountText(first.*field.value, mask), amountText(second.*field.value, mask));
    }
    d.compare("HEADER NUMBER 1", std::to_string(first.headerNumber1), std::to_string(second.headerNumber1));
    d.compare("HEADER NUMBER 2", std::to_string(first.headerNumber2), std::to_string(second.headerNumber2));
    d.compare("HEADER NUMBER 3", std::to_string(first.headerNumber3), std::to_string(second.headerNumber3));
    d.compare("HEADER TEXT 1", unpadded(first.headerText1), unpadded(second.headerText1));
    d.compare("HEADER TEXT 2", unpadded(first.headerText2), unpadded(second.headerText2));
    d.compare("HEADER NOTE", unpadded(first.headerNote), unpadded(second.headerNote));

    const auto held = [](const TaxTableSet& set, int n) {
        return n <= set.tableCount && !trimBlanks(set.slots[n].name).empty();
    };
    for (int n = 1; n <= kSlotCount; ++n) {
        const bool inFirst = held(first, n);
        const bool inSecond = held(second, n);
        const std::string where = "SLOT " + std::to_string(n);
        if (!inFirst && !inSecond) continue;
        if (!inSecond) {
            d.lines.push_back(where + ": only in the first file: " + quoted(first.slots[n].name));
        } else if (!inFirst) {
            d.lines.push_back(where + ": only in the second file: " + quoted(second.slots[n].name));
        } else {
            const std::string code(fullTableCode(first.slots[n].name));
            compareTables(d, where + " (" + code + "), ", first.slots[n], first.version, second.slots[n],
                          second.version);
        }
    }
    return d.lines;
}

}  // namespace qlp
