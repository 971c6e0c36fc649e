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

// Amounts compare by value; the texts decide, so that values a mask shows
// alike make no line.
void compareAmounts(DiffLines& d, std::string_view where, std::string_view what, int32_t first, int32_t second,
                    std::string_view mask) {
    if (first != second) d.compare(where, what, amountText(first, mask), amountText(second, mask));
}

void compareTexts(DiffLines& d, std::string_view where, std::string_view what, const std::string& first,
                  const std::string& second) {
    if (first != second) d.compare(where, what, quoted(first), quoted(second));
}

void compareTables(DiffLines& d, std::string_view where, const TaxTable& a, TaxFileVersion versionA, const TaxTable& b,
                   TaxFileVersion versionB) {
    compareTexts(d, where, "NAME", a.name, b.name);
    // Within a layout the stored code counts; across the layouts, whose codes
    // differ ("0" and "G" for gross), its meaning.
    if (versionA == versionB ? a.wageBasis != b.wageBasis : wageBasisText(a.wageBasis) != wageBasisText(b.wageBasis))
        d.add(where, "WAGE BASIS", basisText(a.wageBasis), basisText(b.wageBasis));
    // The current-only fields, where both layouts have them.
    if (versionA == TaxFileVersion::V26 && versionB == TaxFileVersion::V26) {
        compareAmounts(d, where, "PERCENTAGE OF BASIS", a.basisPercent, b.basisPercent, kBasisPercentMask);
        compareTexts(d, where, "TYPE", a.amountType, b.amountType);
        compareAmounts(d, where, "LIMIT", a.limit, b.limit, kTableAmountMask);
    }
    compareAmounts(d, where, "STD DED", a.standardDeduction, b.standardDeduction, kTableAmountMask);
    compareAmounts(d, where, "EXEMP", a.exemption, b.exemption, kTableAmountMask);
    compareAmounts(d, where, "CREDIT", a.credit, b.credit, kTableAmountMask);

    const int countA = bracketsShown(a, versionA);
    const int countB = bracketsShown(b, versionB);
    for (int k = 1; k <= std::max(countA, countB); ++k) {
        const bool inBoth = k <= countA && k <= countB;
        const TaxBracket& x = a.brackets[k];
        const TaxBracket& y = b.brackets[k];
        if (inBoth && versionA == versionB && x == y) continue;
        const std::string at = std::string(where) + "BRACKET " + std::to_string(k);
        if (!inBoth) {
            d.begin().append(at).append(k > countA ? ": only in the second file" : ": only in the first file");
            d.end();
            continue;
        }
        compareAmounts(d, at, ", BUT NOT OVER", x.notOver, y.notOver, kBracketAmountMask);
        compareAmounts(d, at, ", TO BE WITHHELD", x.baseAmount, y.baseAmount, kBracketAmountMask);
        if (fiveDecimals(x.percent, versionA) != fiveDecimals(y.percent, versionB))
            d.add(at, ", PLUS", amountText(x.percent, percentMask(versionA)),
                  amountText(y.percent, percentMask(versionB)));
    }
}

}  // namespace

void DiffLines::end() {
    if (gathered_) {
        gathered_->push_back(line_);
    } else {
        if (count_ == 0) *sink_ << heading_;
        *sink_ << line_ << '\n';
    }
    ++count_;
}

void DiffLines::add(std::string_view where, std::string_view what, std::string_view first, std::string_view second) {
    begin().append(where).append(what).append(": ").append(first).append(" -> ").append(second);
    end();
}

void diffTables(DiffLines& lines, std::string_view where, const TaxTable& first, const TaxTable& second) {
    compareTables(lines, where, first, TaxFileVersion::V26, second, TaxFileVersion::V26);
}

void diffTaxSets(DiffLines& d, const TaxTableSet& first, const TaxTableSet& second) {
    d.compare("", "LAYOUT", std::string(layoutName(first.version)), std::string(layoutName(second.version)));
    d.compare("", "TABLES IN USE", std::to_string(first.tableCount), std::to_string(second.tableCount));
    for (const FicaField& field : ficaFields()) {
        const std::string_view mask = field.isRate ? kRateMask : kLimitMask;
        std::string_view label(field.label);
        label.remove_suffix(1);  // the colon
        d.compare("", label, amountText(first.*field.value, mask), amountText(second.*field.value, mask));
    }
    d.compare("", "HEADER NUMBER 1", std::to_string(first.headerNumber1), std::to_string(second.headerNumber1));
    d.compare("", "HEADER NUMBER 2", std::to_string(first.headerNumber2), std::to_string(second.headerNumber2));
    d.compare("", "HEADER NUMBER 3", std::to_string(first.headerNumber3), std::to_string(second.headerNumber3));
    d.compare("", "HEADER TEXT 1", unpadded(first.headerText1), unpadded(second.headerText1));
    d.compare("", "HEADER TEXT 2", unpadded(first.headerText2), unpadded(second.headerText2));
    d.compare("", "HEADER NOTE", unpadded(first.headerNote), unpadded(second.headerNote));

    const auto held = [](const TaxTableSet& set, int n) {
        return n <= set.tableCount && !trimBlanks(set.slots[n].name).empty();
    };
    for (int n = 1; n <= kSlotCount; ++n) {
        const bool inFirst = held(first, n);
        const bool inSecond = held(second, n);
        const std::string where = "SLOT " + std::to_string(n);
        if (!inFirst && !inSecond) continue;
        if (!inSecond) {
            d.begin().append(where).append(": only in the first file: ").append(quoted(first.slots[n].name));
            d.end();
        } else if (!inFirst) {
            d.begin().append(where).append(": only in the second file: ").append(quoted(second.slots[n].name));
            d.end();
        } else {
            const std::string code(fullTableCode(first.slots[n].name));
            compareTables(d, where + " (" + code + "), ", first.slots[n], first.version, second.slots[n],
                          second.version);
        }
    }
}

std::vector<std::string> diffTaxSets(const TaxTableSet& first, const TaxTableSet& second) {
    std::vector<std::string> lines;
    DiffLines d(lines);
    diffTaxSets(d, first, second);
    return lines;
}

}  // namespace qlp
