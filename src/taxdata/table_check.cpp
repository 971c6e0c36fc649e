#include "taxdata/table_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>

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

// "0x07".
std::string hexByte(unsigned char b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text before the first ":" of a trimmed name.
std::string_view codeView(std::string_view name) {
    name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) return name.substr(0, colon);
    return name.substr(0, name.find_last_not_of(" \t") + 1);
}

std::string codeOf(std::string_view name) { return std::string(codeView(name)); }

// Whether a table needs the current layout: a basis other than gross or
// net of federal, a basis percentage, a limit, or more than 9 brackets.
bool needsCurrentLayout(const TaxTable& table) {
    const std::string basis = trimBlanks(table.wageBasis);
    const bool plainBasis = basis.empty() || basis == "G" || basis == "N" || basis == "0" || basis == "1";
    return !plainBasis || table.basisPercent != 0 || table.limit != 0 || bracketsInForce(table) > kLegacyBrackets;
}

// Where a finding is: "SLOT 3", "line 205", "FICA BLOCK" (no number).
struct Place {
    static constexpr size_t kNoNumber = static_cast<size_t>(-1);
    std::string_view label;
    size_t number = kNoNumber;

    std::string text() const {
        return number == kNoNumber ? std::string(label) : std::string(label) + " " + std::to_string(number);
    }
};

// The findings of one table or block. Its place and code are made into text
// only for a finding: most tables have none.
class Findings {
public:
    Findings(std::vector<CheckFinding>& list, const Place& place, std::string_view name)
        : list_(list), place_(place), name_(name) {}
    void add(const std::string& field, const std::string& problem) { push(field, problem, FindingKind::Error); }
    void warn(const std::string& field, const std::string& problem) { push(field, problem, FindingKind::Warning); }

private:
    void push(const std::string& field, const std::string& problem, FindingKind kind) {
        list_.push_back({place_.text(), codeOf(name_), field, problem, kind});
    }
    std::vector<CheckFinding>& list_;
    Place place_;
    std::string_view name_;  // the table's name ("" for the FICA block)
};

// Eight characters: jurisdiction, sequence, MMYY (or 0000), and a ninth "H"
// only for a table that a current-layout file alone can hold.
void checkCode(Findings& f, const TaxTable& table, TaxFileVersion version, bool isCatalogue) {
    std::string_view trimmed = table.name;
    trimmed.remove_prefix(std::min(trimmed.find_first_not_of(" \t"), trimmed.size()));
    const size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos) {
        // In a company's file such a table is the user's own, which the
        // catalogue never replaces; a catalogue table needs its code.
        if (isCatalogue) f.add("NAME", "no code: the name holds no \":\"");
        return;
    }
    const std::string_view code = trimmed.substr(0, colon);
    const bool hasH = code.size() == 9 && code[8] == 'H';
    if (code.size() != 8 && !hasH) {
        f.add("CODE", "\"" + std::string(code) + "\" is not eight characters (or nine ending in H)");
        return;
    }
    const std::string_view jurisdiction = code.substr(0, 2);
    // Two characters compared as such: this runs for every table of a catalogue.
    const auto isJurisdiction = [&](std::string_view known) {
        return known[0] == jurisdiction[0] && known[1] == jurisdiction[1];
    };
    if (std::none_of(kJurisdictions.begin(), kJurisdictions.end(), isJurisdiction))
        f.add("CODE", "\"" + std::string(jurisdiction) + "\" is not a known jurisdiction");
    const std::string_view sequence = code.substr(2, 2);
    if (!allDigits(sequence))
        f.add("CODE", "the sequence \"" + std::string(sequence) + "\" is not two digits");
    else if (sequence == "00")
        f.add("CODE", "the sequence \"00\" is no sequence number (01 to 99)");
    const std::string_view date = code.substr(4, 4);
    const int month = allDigits(date) ? (date[0] - '0') * 10 + (date[1] - '0') : -1;
    if (date != "0000" && (month < 1 || month > 12))
        f.add("CODE", "the date \"" + std::string(date) + "\" is not a month and year (MMYY) or 0000");
    if (hasH && version == TaxFileVersion::V25) f.add("CODE", "a current-layout (H) table in a legacy file");
    if ((isCatalogue || version == TaxFileVersion::V26) && hasH != needsCurrentLayout(table))
        f.add("CODE", hasH ? "ends in H, but the table fits the legacy layout"
                           : "needs the current layout (basis, basis percentage, limit or brackets) but has no H");
}

// A name byte below 32 (or DEL) is shown as a symbol on the PC and cuts the
// name short for a reader that takes NUL as its end.
void checkName(Findings& f, const TaxTable& table) {
    std::string bytes;
    for (const char c : table.name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 32 || b == 127) && bytes.size() < 24) bytes += (bytes.empty() ? "" : " ") + hexByte(b);
    }
    if (!bytes.empty()) f.warn("NAME", "holds control bytes (" + bytes + ")");
}

void checkFields(Findings& f, const TaxTable& table, TaxFileVersion version, bool isCatalogue) {
    const std::string basis = trimBlanks(table.wageBasis);
    const bool legacyBasis = basis == "G" || basis == "N";
    const bool currentBasis = basis.size() == 1 && basis[0] >= '0' && basis[0] <= '6';
    const bool catalogueBasis = legacyBasis || (basis.size() == 1 && basis[0] >= '2' && basis[0] <= '6');
    if (isCatalogue ? !catalogueBasis : version == TaxFileVersion::V25 ? !legacyBasis : !(legacyBasis || currentBasis))
        f.add("WAGE BASIS",
              "\"" + basis + "\" is not a wage basis code of this " + (isCatalogue ? "catalogue" : "layout"));
    else if (!isCatalogue && version == TaxFileVersion::V26 && legacyBasis)
        // Read as gross or net of federal all the same.
        f.warn("WAGE BASIS", "\"" + basis + "\" is a letter of the legacy layout; this layout stores \"" +
                                 (basis == "G" ? "0" : "1") + "\"");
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
        const auto at = [k] { return "BRACKET " + std::to_string(k); };
        if (b.notOver <= lower)
            f.add(at() + ", BUT NOT OVER", money(b.notOver) + " does not rise above " + money(lower));
        else if (b.notOver > kNoUpperBound)
            f.add(at() + ", BUT NOT OVER",
                  money(b.notOver) + " is above 999,999.99, the bound that means no upper bound");
        if (b.percent < 0 || b.percent > fullPercent(version))
            f.add(at() + ", PLUS", decimalText(b.percent, percentDecimalsOf(version)) + " % is outside 0 to 100 %");
        if (b.baseAmount < -kLargestMoney || b.baseAmount > kLargestMoney)
            f.add(at() + ", TO BE WITHHELD", money(b.baseAmount) + " is outside -999,999.99 to 999,999.99");
        if (cumulative && k > 1) {
            const TaxBracket& below = table.brackets[k - 1];
            const int64_t expected = below.baseAmount + bracketTax(below.notOver - lowerBelow, below.percent, version);
            if (b.baseAmount != expected && below.notOver > lowerBelow)
                f.add(at() + ", TO BE WITHHELD", money(b.baseAmount) + ", the brackets below give " + money(expected));
        }
        lowerBelow = lower;
        lower = std::max<int64_t>(lower, b.notOver);
    }
    for (int k = last + 1; k <= most; ++k)
        if (table.brackets[k] != TaxBracket{})
            f.warn("BRACKET " + std::to_string(k),
                   "holds figures after the last bracket (" + std::to_string(last) + ")");
}

std::vector<CheckFinding> checkOneTable(const TaxTable& table, TaxFileVersion version, const Place& where,
                                        bool cumulative, bool isCatalogue) {
    std::vector<CheckFinding> list;
    Findings f(list, where, table.name);
    checkCode(f, table, version, isCatalogue);
    checkName(f, table);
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
void checkFica(std::vector<CheckFinding>& list, const TaxTableSet& s, const Place& where) {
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
        f.warn("FICA EXTRA LIMIT", money(s.ficaExtraLimit) + " is above the FICA limit " + money(s.ficaLimit));
    const bool split = s.socialSecurityRate1 || s.socialSecurityRate2 || s.socialSecurityLimit || s.medicareRate1 ||
                       s.medicareRate2 || s.medicareLimit;
    if (!split) return;
    if (s.ficaRate1 != s.socialSecurityRate1 + s.medicareRate1)
        f.warn("FICA RATE 1", decimalText(s.ficaRate1, 3) + " % is not social security plus medicare (" +
                                  decimalText(int64_t{s.socialSecurityRate1} + s.medicareRate1, 3) + " %)");
    if (s.ficaRate2 != s.socialSecurityRate2 + s.medicareRate2)
        f.warn("FICA RATE 2", decimalText(s.ficaRate2, 3) + " % is not social security plus medicare (" +
                                  decimalText(int64_t{s.socialSecurityRate2} + s.medicareRate2, 3) + " %)");
    if (s.ficaLimit != s.socialSecurityLimit)
        f.warn("FICA LIMIT", money(s.ficaLimit) + " is not the social security limit " + money(s.socialSecurityLimit));
    if (s.socialSecurityLimit > s.medicareLimit)
        f.warn("SOC SEC LIMIT",
               money(s.socialSecurityLimit) + " is above the medicare limit " + money(s.medicareLimit));
}

// The catalogue's table of a key in a layout, as it would be installed.
bool catalogueTable(CatalogueSource catalogue, const TaxTable& table, TaxFileVersion version, TaxTable& found) {
    TaxState state;
    useCatalogue(state, catalogue);
    state.taxSet.version = version;
    const TableFind find = findBuiltInTable(state, tableCodeOf(table.name), "");
    if (!find.found()) return false;
    installBuiltInTable(state, 1, find.table);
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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A key of a note at at ("CT01", "OR01H"): its letters, number and H.
struct NoteKey {
    std::string letters;
    int number = 0;
    bool current = false;
};

bool readNoteKey(std::string_view text, size_t& at, NoteKey& key) {
    if (at + 4 > text.size() || !isUpper(text[at]) || !isUpper(text[at + 1]) || !isDigit(text[at + 2]) ||
        !isDigit(text[at + 3]))
        return false;
    key.letters = std::string(text.substr(at, 2));
    key.number = (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
    at += 4;
    key.current = at < text.size() && text[at] == 'H';
    if (key.current) ++at;
    return true;
}

// Every "Not cumulative:" list of a comment block: keys and ranges
// ("CT01-CT44", the letters and H of the first), separated by blanks or
// commas. One pass over the text.
void readNotCumulative(std::string_view text, std::set<std::string>& keys) {
    constexpr std::string_view kNot = "Not";
    constexpr std::string_view kCumulative = "cumulative:";
    for (size_t at = text.find(kNot); at != std::string_view::npos; at = text.find(kNot, at)) {
        size_t i = at + kNot.size();
        at = i;
        if (i >= text.size() || !isBlank(text[i])) continue;
        while (i < text.size() && isBlank(text[i])) ++i;
        if (text.substr(i, kCumulative.size()) != kCumulative) continue;
        i += kCumulative.size();
        while (true) {
            size_t next = i;
            while (next < text.size() && isBlank(text[next])) ++next;
            NoteKey from;
            if (!readNoteKey(text, next, from)) break;
            int to = from.number;
            NoteKey last;
            size_t range = next + 1;
            if (next < text.size() && text[next] == '-' && readNoteKey(text, range, last)) {
                to = last.number;
                next = range;
            }
            for (int k = from.number; k <= to; ++k)
                keys.insert(from.letters + (k < 10 ? "0" : "") + std::to_string(k) + (from.current ? "H" : ""));
            if (next < text.size() && text[next] == ',') ++next;
            i = next;
        }
        at = i;
    }
}

}  // namespace

std::string findingText(const CheckFinding& f) {
    std::string text = f.where;
    if (!f.code.empty()) text += " (" + f.code + ")";
    text += f.kind == FindingKind::Error ? ": error: " : ": warning: ";
    return text + (f.field.empty() ? "" : f.field + ": ") + f.problem;
}

bool hasErrors(const std::vector<CheckFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const CheckFinding& f) { return f.kind == FindingKind::Error; });
}

std::string findingsSummary(const std::vector<CheckFinding>& findings) {
    const auto errors = static_cast<size_t>(std::count_if(
        findings.begin(), findings.end(), [](const CheckFinding& f) { return f.kind == FindingKind::Error; }));
    return findingsSummary(errors, findings.size() - errors);
}

std::string findingsSummary(size_t errors, size_t warnings) {
    if (errors == 0 && warnings == 0) return "clean";
    const auto counted = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return counted(errors, "error") + ", " + counted(warnings, "warning");
}

std::string cumulativeKey(std::string_view name) {
    const std::string_view code = codeView(name);
    return std::string(code.substr(0, 4)) + (code.size() == 9 && code[8] == 'H' ? "H" : "");
}

std::set<std::string> notCumulativeKeys(const BuiltInData& data) {
    std::set<std::string> keys;
    const std::span<const DataComment> comments = data.comments();
    std::string block;  // the comment lines of one block, without their "#"
    for (const DataComment& comment : comments) {
        block.clear();
        forEachCommentLine(comment, [&](std::string_view line) {
            block += line.substr(1);
            block += ' ';
        });
        readNotCumulative(block, keys);
    }
    return keys;
}

std::vector<CheckFinding> checkTable(const TaxTable& table, TaxFileVersion version, int slot, bool checkCumulative) {
    return checkOneTable(table, version, Place{"SLOT", static_cast<size_t>(slot)}, checkCumulative, false);
}

std::vector<CheckFinding> checkTaxSet(const TaxTableSet& set, CatalogueSource catalogue) {
    std::vector<CheckFinding> list;
    checkFica(list, set, Place{"FICA BLOCK"});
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
        append(list, checkOneTable(table, set.version, Place{"SLOT", static_cast<size_t>(n)}, cumulative, false));
        const std::string code = codeOf(table.name);
        if (trimBlanks(table.name).find(':') == std::string::npos) continue;
        // --withhold and the payroll take the federal amount from slots 1 and 2.
        if (n <= 2 && !code.starts_with("FD"))
            list.push_back({where, code, "CODE", "a table of \"" + code.substr(0, 2) + "\" in a federal slot"});
        if (auto [it, added] = slotOfCode.emplace(code, n); !added)
            list.push_back(
                {where, code, "CODE", "the same code as slot " + std::to_string(it->second), FindingKind::Warning});
    }
    return list;
}

std::vector<CheckFinding> checkCatalogue(CatalogueSource catalogue, const std::set<std::string>& notCumulative) {
    std::vector<CheckFinding> list;
    checkCatalogue(catalogue, notCumulative, [&](CheckFinding&& finding) { list.push_back(std::move(finding)); });
    return list;
}

void checkCatalogue(CatalogueSource catalogue, const std::set<std::string>& notCumulative, const FindingSink& sink) {
    std::vector<CheckFinding> list;  // the findings of one table, handed on before the next
    const auto handOn = [&] {
        for (CheckFinding& finding : list) sink(std::move(finding));
        list.clear();
    };
    const BuiltInData& data = *catalogue.data;
    const CatalogueIndex& index = *catalogue.index;
    const auto placeOf = [&](size_t position) {
        const int line = data.lineOf(position);
        return line > 0 ? Place{"line", static_cast<size_t>(line)} : Place{"item", position};
    };
    TaxState state;
    useCatalogue(state, catalogue);
    loadBuiltInFica(state);
    checkFica(list, state.taxSet, placeOf(index.ficaBlock));
    handOn();

    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    for (size_t i = 0; i < positions.size(); ++i) {
        // The place first: the tables are then read in the order they are
        // stored, each where the one before ended.
        const Place place = placeOf(positions[i]);
        TaxTable table;
        readBuiltInTable(state, positions[i], table);
        const bool cumulative = notCumulative.empty() || notCumulative.count(cumulativeKey(table.name)) == 0;
        append(list, checkOneTable(table, TaxFileVersion::V26, place, cumulative, true));
        const std::string expected = i == 0 ? "FD01" : i == 1 ? "FD02" : "";
        if (!expected.empty() && tableCodeOf(table.name) != expected)
            list.push_back({place.text(), codeOf(table.name), "CODE", "the federal table here must be " + expected});
        handOn();
    }
}

}  // namespace qlp
