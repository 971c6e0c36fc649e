#include "commands/table_text.h"

#include <algorithm>
#include <initializer_list>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "platform/cp437.h"

namespace qlp {

namespace {

// The report's templates: a pair of backslashes n characters apart is a
// field n characters wide.
constexpr std::string_view kBasisLine = "  WAGE BASIS: \\              \\  PERCENTAGE OF BASIS: \\         \\  TYPE: \\ \\";
constexpr std::string_view kLimitsLine = "  LIMIT:\\          \\ STD DED:\\          \\ EXEMP:\\         \\ CREDIT:\\         \\";
constexpr std::string_view kBracketLine = "\\          \\   \\          \\   \\          \\ PLUS \\        \\  \\           \\";
constexpr std::string_view kWagesHeading = "  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX";
constexpr std::string_view kColumnsHeading = "    OVER      BUT NOT OVER      TO BE WITHHELD IS:          OF EXCESS OVER:";
constexpr std::string_view kRuleLine = "  ---------- --------------     -------------------------   ---------------";

// Where the limits line's LIMIT field ends: a legacy table has no limit.
constexpr size_t kLimitsAfterLimit = 20;
// Where the basis line's basis field ends: a legacy table has nothing after.
constexpr size_t kBasisAfterBasis = 30;

std::string trimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Fills the fields of a template left-aligned, each value cut to its width;
// the line loses its trailing blanks.
std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string> values) {
    std::string line;
    auto value = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const size_t close = pattern[i] == '\\' ? pattern.find('\\', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            line += pattern[i];
            continue;
        }
        const size_t width = close - i + 1;
        line += padOrCut(value != values.end() ? std::string_view(*value++) : std::string_view(), width);
        i = close;
    }
    return trimRight(line);
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string convertText(std::string_view bytes, bool keepControls) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const bool plain = keepControls ? byte < 0x80 : byte >= 0x20 && byte < 0x7F;
        appendUtf8(out, plain ? static_cast<char32_t>(byte) : cp437ToUnicode(byte));
    }
    return out;
}

// A label, the number right-aligned after it, and the unit.
void writeFicaLine(std::ostream& out, std::string_view label, const std::string& number, std::string_view unit = "") {
    out << "  " << padOrCut(label, 22) << std::string(12 - std::min<size_t>(number.size(), 12), ' ') << number << unit << '\n';
}

}  // namespace

const std::array<FicaField, 10>& ficaFields() {
    static const std::array<FicaField, 10> fields{{
        {"ficaRate1", "FICA RATE 1:", &TaxTableSet::ficaRate1, true},
        {"ficaRate2", "FICA RATE 2:", &TaxTableSet::ficaRate2, true},
        {"ficaLimit", "FICA LIMIT:", &TaxTableSet::ficaLimit, false},
        {"ficaExtraLimit", "FICA EXTRA LIMIT:", &TaxTableSet::ficaExtraLimit, false},
        {"socialSecurityRate1", "SOC SEC RATE 1:", &TaxTableSet::socialSecurityRate1, true},
        {"socialSecurityRate2", "SOC SEC RATE 2:", &TaxTableSet::socialSecurityRate2, true},
        {"socialSecurityLimit", "SOC SEC LIMIT:", &TaxTableSet::socialSecurityLimit, false},
        {"medicareRate1", "MEDICARE RATE 1:", &TaxTableSet::medicareRate1, true},
        {"medicareRate2", "MEDICARE RATE 2:", &TaxTableSet::medicareRate2, true},
        {"medicareLimit", "MEDICARE LIMIT:", &TaxTableSet::medicareLimit, false},
    }};
    return fields;
}

std::string_view percentMask(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kPercentMaskV26 : kPercentMaskV25;
}

int percentDecimals(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 5 : 3; }

std::string amountText(int32_t value, std::string_view mask) { return trimBlanks(formatAmount(value, 0, mask)); }

std::string printableText(std::string_view bytes) { return convertText(bytes, false); }

std::string utf8Text(std::string_view bytes) { return convertText(bytes, true); }

std::string_view layoutName(TaxFileVersion version) { return version == TaxFileVersion::V26 ? "V26" : "V25"; }

std::string_view layoutMarker(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? "PRTAX.V26" : "PRTAX.V25";
}

int bracketsShown(const TaxTable& table, TaxFileVersion version) {
    const int inForce = bracketsInForce(table);
    return version == TaxFileVersion::V26 ? inForce : std::min(inForce, kLegacyBrackets);
}

void writeTableText(std::ostream& out, const TaxTable& table, TaxFileVersion version) {
    const bool current = version == TaxFileVersion::V26;
    const std::string basis(wageBasisText(table.wageBasis));
    const std::string type = trimBlanks(table.amountType) == "1" ? "%" : "$";
    const std::string basisLine = fillTemplate(kBasisLine, {basis, formatAmount(table.basisPercent, 0, kBasisPercentMask), type});
    out << (current ? basisLine : trimRight(basisLine.substr(0, kBasisAfterBasis))) << '\n';
    const std::string limitsLine =
        fillTemplate(kLimitsLine, {formatAmount(table.limit, 0, kTableAmountMask), formatAmount(table.standardDeduction, 0, kTableAmountMask),
                                   formatAmount(table.exemption, 0, kTableAmountMask), formatAmount(table.credit, 0, kTableAmountMask)});
    out << (current ? limitsLine : " " + limitsLine.substr(kLimitsAfterLimit)) << '\n';
    out << kWagesHeading << '\n' << kColumnsHeading << '\n' << kRuleLine << '\n';

    const int brackets = bracketsShown(table, version);
    for (int k = 1; k <= brackets; ++k) {
        const TaxBracket& bracket = table.brackets[k];
        const std::string over = formatAmount(k == 1 ? 0 : table.brackets[k - 1].notOver, 0, kBracketAmountMask);
        out << fillTemplate(kBracketLine, {over, formatAmount(bracket.notOver, 0, kBracketAmountMask),
                                           formatAmount(bracket.baseAmount, 0, kBracketAmountMask),
                                           formatAmount(bracket.percent, 0, percentMask(version)), over})
            << '\n';
    }
}

void writeTaxSetText(std::ostream& out, const TaxTableSet& set) {
    out << "LAYOUT: " << layoutName(set.version) << (set.version == TaxFileVersion::V25 ? ", legacy" : "") << " (marker \""
        << layoutMarker(set.version) << "\")\n";
    out << "TABLES IN USE: " << set.tableCount << "\n\n";

    out << "FICA, SOCIAL SECURITY AND MEDICARE\n";
    for (const FicaField& field : ficaFields()) {
        if (field.isRate) {
            writeFicaLine(out, field.label, formatAmount(set.*field.value, 0, kRateMask), " %");
        } else {
            writeFicaLine(out, field.label, formatAmount(set.*field.value, 0, kLimitMask));
        }
    }
    out << '\n';

    out << "CARRIED HEADER FIELDS\n";
    out << "  NUMBERS: " << set.headerNumber1 << ", " << set.headerNumber2 << ", " << set.headerNumber3 << '\n';
    out << "  TEXTS: \"" << printableText(trimBlanks(set.headerText1)) << "\", \"" << printableText(trimBlanks(set.headerText2)) << "\"\n";

    for (int n = 1; n <= std::clamp<int>(set.tableCount, 0, kSlotCount); ++n) {
        const TaxTable& table = set.slots[n];
        out << "\nSLOT " << n << ": ";
        if (trimBlanks(table.name).empty()) {
            out << "(empty)\n";
            continue;
        }
        out << printableText(table.name) << '\n';
        writeTableText(out, table, set.version);
    }
}

}  // namespace qlp
