#include "taxdata/table_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <regex>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "taxdata/tax_file_layout.h"

namespace qlp {

namespace {

// "FD" and the two-letter postal codes of the states, the District and the
// territories that withhold.
constexpr std::array<std::string_view, 57> kJurisdictions = {
    "FD", "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
    "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK",
    "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "PR", "GU", "VI", "AS", "MP"};

constexpr int64_t kLargestMoney = kNoUpperBound;  // 999,999.99
constexpr int32_t kFullRate = 100000;             // 100.000 %, FICA rates

// 100 % on a layout's percentage scale.
int64_t fullPercent(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 10000000 : 100000; }
int percentDecimalsOf(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 5 : 3; }

std::string money(int64_t cents) { return decimalText(cents, 2); }

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text before the first ":" of a trimmed name.
std::string codeOf(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, std::min(trimmed.find(':'), trimmed.size()));
}

// Whether a table needs the current layout: a basis other than gross or
// net of federal, a basis percentage, a limit, or more than 9 brackets.
bool needsCurrentLayout(const TaxTable& table) {
    const std::string basis = trimBlanks(table.wageBasis);
    const bool plainBasis = basis.empty() || basis == "G" || basis == "N" || basis == "0" || basis == "1";
    return !plainBasis || table.basisPercent != 0 || table.limit != 0 || bracketsInForce(table) > kLegacyBrackets;
}

class Findings {
public:
    Findings(std::vector<CheckFinding>& list, std::string where, std::string code)
        : list_(list), where_(std::move(where)), code_(std::move(code)) {}
    void add(const std::string& field, const std::string& problem) { list_.push_back({where_, code_, field, problem}); }

private:
    std::vector<CheckFinding>& list_;
    std::string where_;
    std::string code_;
};

// Eight characters: jurisdiction, sequence, MMYY (or 0000), and a ninth "H"
// only for a table that a current-layout file alone can hold.
void checkCode(Findings& f, const TaxTable& table, TaxFileVersion version, bool isCatalogue) {
    const std::string trimmed = trimBlanks(table.name);
    if (trimmed.find(':') == std::string::npos) {
        // In a company's file such a table is the user's own, which the
        // catalogue never replaces; a catalogue table needs its code.
        if (isCatalogue) f.add("NAME", "no code: the name holds no \":\"");
        return;
    }
    const std::string code = codeOf(trimmed);
    const bool hasH = code.size() == 9 && code[8] == 'H';
    if (code.size() != 8 && !hasH) {
        f.add("CODE", "\"" + code + "\" is not eight characters (or nine ending in H)");
        return;
    }
    const std::string_view jurisdiction = std::string_view(code).substr(0, 2);
    if (std::find(kJurisdictions.begin(), kJurisdictions.end(), jurisdiction) == kJurisdictions.end())
        f.add("CODE", "\"" + std::string(jurisdiction) + "\" is not a known jurisdiction");
    if (!allDigits(code.substr(2, 2))) f.add("CODE", "the sequence \"" + code.substr(2, 2) + "\" is not two digits");
    const std::string date = code.substr(4, 4);
    const int month = allDigits(date) ? std::stoi(date.substr(0, 2)) : -1;
    if (date != "0000" && (month < 1 || month > 12))
        f.add("CODE", "the date \"" + date + "\" is not a month and year (MMYY) or 0000");
    if (hasH && version == TaxFileVersion::V25) f.add("CODE", "a current-layout (H) table in a legacy file");
    if (isCatalogue && hasH != needsCurrentLayout(table))
        f.add("CODE", hasH ? "ends in H, but the table fits the legacy layout"
                           : "needs the current layout (basis, basis percentage, limit or brackets) but has no H");
}

void checkFields(Findings& f, const TaxTable& table, TaxFileVersion version, bool isCatalogue) {
    const std::string basis = trimBlanks(table.wageBasis);
    const bool legacyBasis = basis == "G" || basis == "N";
    const bool currentBasis = basis.size() == 1 && basis[0] >= '0' && basis[0] <= '6';
    const bool catalogueBasis = legacyBasis || (basis.size() == 1 && basis[0] >= '2' && basis[0] <= '6');
    if (isCatalogue ? !catalogueBasis : version == TaxFileVersion::V25 ? !legacyBasis : !(legacyBasis || currentBasis))
        f.add("WAGE BASIS",
              "\"" + basis + "\" is not a wage basis code of this " + (isCatalogue ? "catalogue" : "layout"));
    if (version == TaxFileVersion::V26 && (table.basisPercent < 0 || table.basisPercent > fullPercent(version)))
        f.add("PERCENTAGE OF BASIS", decimalText(table.basisPercent, 5) + " is outside 0 to 100 %");
    const std::pair<const char*, int32_t> amounts[] = {{"LIMIT", version == TaxFileVersion::V26 ? table.limit : 0},
                                                       {"STD DED", table.standardDeduction},
                                                       {"EXEMP", table.exemption},
                                                       {"CREDIT", table.credit}};
    for (const auto& [field, value] : amounts)
        if (value < 0 || value > kLargestMoney) f.add(field, money(value) + " is outside 0.00 to 999,999.99");
}

// Amount withheld at the top of a bracket of width cents at percent: the
// width at the rate, in cents, rounded half up.
int64_t bracketTax(int64_t width, int64_t percent, TaxFileVersion version) {
    const int64_t scale = fullPercent(version);  // 100 % is the whole width
    return (width * percent * 2 + scale) / (2 * scale);
}

void checkBrackets(Findings& f, const TaxTable& table, TaxFileVersion version, bool cumulative) {
    const int most = version == TaxFileVersion::V26 ? kMaxBrackets : kLegacyBrackets;
    int last = 0;
    for (int k = 1; k <= most && last == 0; ++k)
        if (table.brackets[k].notOver == kNoUpperBound) last = k;
    if (last == 0) {
        f.add("BRACKETS", "no bracket ends at 999,999.99 within " + std::to_string(most));
        last = most;
    }
    int64_t lower = 0;       // the lower bound of bracket k
    int64_t lowerBelow = 0;  // and of bracket k - 1
    for (int k = 1; k <= last; ++k) {
        const TaxBracket& b = table.brackets[k];
        const std::string at = "BRACKET " + std::to_string(k);
        if (b.notOver <= lower)
            f.add(at + ", BUT NOT OVER", money(b.notOver) + " does not rise above " + money(lower));
        else if (b.notOver > kNoUpperBound)
            f.add(at + ", BUT NOT OVER",
                  money(b.notOver) + " is above 999,999.99, the bound that means no upper bound");
        if (b.percent < 0 || b.percent > fullPercent(version))
            f.add(at + ", PLUS", decimalText(b.percent, percentDecimalsOf(version)) + " % is outside 0 to 100 %");
        if (b.baseAmount < -kLargestMoney || b.baseAmount > kLargestMoney)
            f.add(at + ", TO BE WITHHELD", money(b.baseAmount) + " is outside -999,999.99 to 999,999.99");
        if (cumulative && k > 1) {
            const TaxBracket& below = table.brackets[k - 1];
            const int64_t expected = below.baseAmount + bracketTax(below.notOver - lowerBelow, below.percent, version);
            if (b.baseAmount != expected && below.notOver > lowerBelow)
                f.add(at + ", TO BE WITHHELD", money(b.baseAmount) + ", the brackets below give " + money(expected));
        }
        lowerBelow = lower;
        lower = std::max<int64_t>(lower, b.notOver);
    }
    for (int k = last + 1; k <= most; ++k)
        if (table.brackets[k] != TaxBracket{})
            f.add("BRACKET " + std::to_string(k),
                  "holds figures after the last bracket (" + std::to_string(last) + ")");
}

std::vector<CheckFinding> checkOneTable(const TaxTable& table, TaxFileVersion version, const std::string& where,
                                        bool cumulative, bool isCatalogue) {
    std::vector<CheckFinding> list;
    Findings f(list, where, codeOf(table.name));
    checkCode(f, table, version, isCatalogue);
    checkFields(f, table, version, isCatalogue);
    checkBrackets(f, table, version, cumulative);
    return list;
}

void append(std::vector<CheckFinding>& to, std::vector<CheckFinding> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Rates within 0 to 100 %, limits within 0 to 999,999.99; where the social
// security and medicare values are there (files of earlier releases hold
// blanks), each FICA rate is their sum and the FICA limit theirs.
void checkFica(std::vector<CheckFinding>& list, const TaxTableSet& s, const std::string& where) {
    Findings f(list, where, "");
    const std::pair<const char*, int32_t> rates[] = {{"FICA RATE 1", s.ficaRate1},
                                                     {"FICA RATE 2", s.ficaRate2},
                                                     {"SOC SEC RATE 1", s.socialSecurityRate1},
                                                     {"SOC SEC RATE 2", s.socialSecurityRate2},
                                                     {"MEDICARE RATE 1", s.medicareRate1},
                                                     {"MEDICARE RATE 2", s.medicareRate2}};
    for (const auto& [field, value] : rates)
        if (value < 0 || value > kFullRate) f.add(field, decimalText(value, 3) + " % is outside 0 to 100 %");
    const std::pair<const char*, int32_t> limits[] = {{"FICA LIMIT", s.ficaLimit},
                                                      {"FICA EXTRA LIMIT", s.ficaExtraLimit},
                                                      {"SOC SEC LIMIT", s.socialSecurityLimit},
                                                      {"MEDICARE LIMIT", s.medicareLimit}};
    for (const auto& [field, value] : limits)
        if (value < 0 || value > kLargestMoney) f.add(field, money(value) + " is outside 0.00 to 999,999.99");
    if (s.ficaExtraLimit > s.ficaLimit)
        f.add("FICA EXTRA LIMIT", money(s.ficaExtraLimit) + " is above the FICA limit " + money(s.ficaLimit));
    const bool split = s.socialSecurityRate1 || s.socialSecurityRate2 || s.socialSecurityLimit || s.medicareRate1 ||
                       s.medicareRate2 || s.medicareLimit;
    if (!split) return;
    if (s.ficaRate1 != s.socialSecurityRate1 + s.medicareRate1)
        f.add("FICA RATE 1", decimalText(s.ficaRate1, 3) + " % is not social security plus medicare (" +
                                 decimalText(int64_t{s.socialSecurityRate1} + s.medicareRate1, 3) + " %)");
    if (s.ficaRate2 != s.socialSecurityRate2 + s.medicareRate2)
        f.add("FICA RATE 2", decimalText(s.ficaRate2, 3) + " % is not social security plus medicare (" +
                                 decimalText(int64_t{s.socialSecurityRate2} + s.medicareRate2, 3) + " %)");
    if (s.ficaLimit != s.socialSecurityLimit)
        f.add("FICA LIMIT", money(s.ficaLimit) + " is not the social security limit " + money(s.socialSecurityLimit));
    if (s.socialSecurityLimit > s.medicareLimit)
        f.add("SOC SEC LIMIT", money(s.socialSecurityLimit) + " is above the medicare limit " + money(s.medicareLimit));
}

// The catalogue's table of a key in a layout, as it would be installed.
bool catalogueTable(CatalogueSource catalogue, const TaxTable& table, TaxFileVersion version, TaxTable& found) {
    TaxState state;
    useCatalogue(state, catalogue);
    state.taxSet.version = version;
    if (findBuiltInTable(state, tableCodeOf(table.name), "") != kTableFound) return false;
    loadBuiltInTable(state, 1);
    found = state.taxSet.slots[1];
    found.name = trimBlanks(found.name.substr(0, std::min(found.name.size(), kTaxTableNameWidth)));
    found.note = table.note;
    return true;
}

bool isCatalogueTable(CatalogueSource catalogue, const TaxTable& table, TaxFileVersion version) {
    TaxTable found;
    if (!catalogueTable(catalogue, table, version, found)) return false;
    const int count = version == TaxFileVersion::V26 ? kMaxBrackets : kLegacyBrackets;
    const bool sameFields =
        found.name == table.name && found.wageBasis == table.wageBasis &&
        found.standardDeduction == table.standardDeduction && found.exemption == table.exemption &&
        found.credit == table.credit &&
        (version == TaxFileVersion::V25 || (found.basisPercent == table.basisPercent && found.limit == table.limit));
    return sameFields &&
           std::equal(found.brackets.begin() + 1, found.brackets.begin() + 1 + count, table.brackets.begin() + 1);
}

}  // namespace

std::string findingText(const CheckFinding& f) {
    std::string text = f.where;
    if (!f.code.empty()) text += " (" + f.code + ")";
    return text + ": " + (f.field.empty() ? "" : f.field + ": ") + f.problem;
}

std::string cumulativeKey(std::string_view name) {
    const std::string code = codeOf(name);
    return code.substr(0, 4) + (code.size() == 9 && code[8] == 'H' ? "H" : "");
}

std::set<std::string> notCumulativeKeys(std::string_view text) {
    // Comments are joined first: a list may run on to the next comment line.
    std::string comments;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trimBlanks(text.substr(start, end - start));
        comments += line.starts_with("#") ? line.substr(1) + " " : std::string("\n");
        start = end + 1;
    }
    std::set<std::string> keys;
    const std::regex note(R"(Not\s+cumulative:((?:\s*[A-Z]{2}\d{2}H?(?:-[A-Z]{2}\d{2}H?)?,?)+))");
    const std::regex item(R"(([A-Z]{2})(\d{2})(H?)(?:-[A-Z]{2}(\d{2})H?)?)");
    for (std::sregex_iterator it(comments.begin(), comments.end(), note), end; it != end; ++it) {
        const std::string list = (*it)[1];
        for (std::sregex_iterator i(list.begin(), list.end(), item); i != end; ++i) {
            const std::smatch& m = *i;
            const int from = std::stoi(m[2]);
            const int to = m[4].matched ? std::stoi(m[4]) : from;
            for (int k = from; k <= to; ++k)
                keys.insert(m[1].str() + (k < 10 ? "0" : "") + std::to_string(k) + m[3].str());
        }
    }
    return keys;
}

std::vector<CheckFinding> checkTable(const TaxTable& table, TaxFileVersion version, const std::string& where,
                                     bool checkCumulative) {
    return checkOneTable(table, version, where, checkCumulative, false);
}

std::vector<CheckFinding> checkTaxSet(const TaxTableSet& set, CatalogueSource catalogue) {
    std::vector<CheckFinding> list;
    checkFica(list, set, "FICA BLOCK");
    const int count = std::clamp<int>(set.tableCount, 0, kSlotCount);
    int lastUsed = 0;
    for (int n = 1; n <= count; ++n)
        if (!trimBlanks(set.slots[n].name).empty()) lastUsed = n;
    std::map<std::string, int> slotOfCode;
    for (int n = 1; n <= count; ++n) {
        const TaxTable& table = set.slots[n];
        const std::string where = "SLOT " + std::to_string(n);
        if (trimBlanks(table.name).empty()) {
            if (n >= 3 && n < lastUsed)
                list.push_back({where, "", "",
                                "empty, with a table after it in slot " + std::to_string(lastUsed) +
                                    " (used slots must follow each other)"});
            continue;
        }
        const bool cumulative = !isCatalogueTable(catalogue, table, set.version);
        append(list, checkOneTable(table, set.version, where, cumulative, false));
        const std::string code = codeOf(table.name);
        if (trimBlanks(table.name).find(':') == std::string::npos) continue;
        if (auto [it, added] = slotOfCode.emplace(code, n); !added)
            list.push_back({where, code, "CODE", "the same code as slot " + std::to_string(it->second)});
    }
    return list;
}

std::vector<CheckFinding> checkCatalogue(CatalogueSource catalogue, const std::set<std::string>& notCumulative) {
    std::vector<CheckFinding> list;
    const BuiltInData& data = *catalogue.data;
    const CatalogueIndex& index = *catalogue.index;
    const auto lineText = [&](size_t position) {
        const int line = data.lineOf(position);
        return line > 0 ? "line " + std::to_string(line) : "item " + std::to_string(position);
    };
    TaxState state;
    useCatalogue(state, catalogue);
    loadBuiltInFica(state);
    checkFica(list, state.taxSet, lineText(index.ficaBlock));

    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    for (size_t i = 0; i < positions.size(); ++i) {
        state.catalogue.readPosition = positions[i];
        TaxTable table;
        loadBuiltInTable(state, table);
        const bool cumulative = notCumulative.count(cumulativeKey(table.name)) == 0;
        append(list, checkOneTable(table, TaxFileVersion::V26, lineText(positions[i]), cumulative, true));
        const std::string expected = i == 0 ? "FD01" : i == 1 ? "FD02" : "";
        if (!expected.empty() && tableCodeOf(table.name) != expected)
            list.push_back(
                {lineText(positions[i]), codeOf(table.name), "CODE", "the federal table here must be " + expected});
    }
    return list;
}

}  // namespace qlp
