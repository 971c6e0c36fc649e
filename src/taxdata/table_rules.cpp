#include "taxdata/table_rules.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "taxdata/tax_table.h"

namespace qlp {

namespace {

[[noreturn]] void badRule(const BuiltInData& data, size_t item, const std::string& what) {
    const int line = item < data.size() ? data.lineOf(item) : 0;
    throw std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + what : what);
}

// The item after a section's label, or npos when the section is not there;
// a label given twice is refused.
size_t sectionAfter(const BuiltInData& data, const CatalogueIndex& index, std::string_view label) {
    const size_t at = data.find(label, index.endOfTables + 1);
    if (at == BuiltInData::npos) return BuiltInData::npos;
    if (const size_t again = data.find(label, at + 1); again != BuiltInData::npos)
        badRule(data, again, std::string(label) + " given twice");
    return at + 1;
}

// Reads items in order, each checked for its kind.
class ItemReader {
public:
    ItemReader(const BuiltInData& data, size_t position, std::string_view section)
        : data_(data), position_(position), section_(section) {}

    size_t position() const { return position_; }
    std::string_view text(const char* what) {
        need(what);
        if (!data_.isText(position_)) badRule(data_, position_, std::string(what) + " must be a text");
        return data_.text(position_++);
    }
    int64_t number(const char* what) {
        need(what);
        if (data_.isText(position_)) badRule(data_, position_, std::string(what) + " must be a number");
        return data_.number(position_++);
    }
    int64_t count(const char* what) {
        const size_t at = position_;
        const int64_t n = number(what);
        if (n < 0 || n > static_cast<int64_t>(data_.size())) badRule(data_, at, std::string(what) + " out of range");
        return n;
    }

private:
    void need(const char* what) {
        if (position_ >= data_.size())
            badRule(data_, data_.size() - 1, "the data ends too soon in " + std::string(section_) + " (" + what + ")");
    }
    const BuiltInData& data_;
    size_t position_;
    std::string_view section_;
};

bool isTableCode(const CatalogueIndex& index, std::string_view code) {
    return CatalogueIndex::lookUp(index.tableByCode, code) != CatalogueIndex::npos32;
}

std::optional<int32_t> wholeNumber(std::string_view text, int32_t most) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0 || value > most)
        return std::nullopt;
    return value;
}

// "KEY=CENTS" of a rule with an amount: the amount, or nullopt when rule is
// not of that key; a bad amount is refused.
std::optional<int32_t> amountRule(const BuiltInData& data, size_t item, std::string_view rule, std::string_view key) {
    if (!rule.starts_with(key)) return std::nullopt;
    const std::optional<int32_t> cents = wholeNumber(rule.substr(key.size()), kNoUpperBound);
    if (!cents) badRule(data, item, std::string(rule) + ": the amount must be 0 to 99999999 (cents)");
    return cents;
}

void applyTableRule(const BuiltInData& data, size_t item, std::string_view rule, TableRules& rules) {
    if (const auto second = amountRule(data, item, rule, "SECOND ALLOWANCE=")) {
        rules.secondAllowance = second;
    } else if (const auto credit = amountRule(data, item, rule, "ALLOWANCE CREDIT=")) {
        rules.allowanceCredit = credit;
    } else if (rule == "FORM=W4-2019") {
        rules.form = W4Form::Before2020;
    } else if (rule == "FORM=W4-2020") {
        rules.form = W4Form::From2020;
    } else if (rule == "STEP2=YES" || rule == "STEP2=NO") {
        rules.step2 = rule == "STEP2=YES";
    } else if (rule == "STATUS=SINGLE") {
        rules.statuses.push_back(FilingStatus::Single);
    } else if (rule == "STATUS=MARRIED") {
        rules.statuses.push_back(FilingStatus::Married);
    } else if (rule == "STATUS=HEAD") {
        rules.statuses.push_back(FilingStatus::Head);
    } else if (rule == "ROUND=DOLLAR") {
        rules.roundDollar = true;
    } else {
        badRule(data, item, "unknown table rule " + std::string(rule));
    }
}

void applyFicaRule(const BuiltInData& data, size_t item, std::string_view rule, FicaRules& fica) {
    constexpr std::string_view kRate = "ADDITIONAL MEDICARE RATE=";
    constexpr std::string_view kOver = "ADDITIONAL MEDICARE OVER=";
    if (rule.starts_with(kRate)) {
        const std::optional<int32_t> rate = wholeNumber(rule.substr(kRate.size()), 100000);
        if (!rate) badRule(data, item, std::string(rule) + ": the rate must be 0 to 100000 (3 decimals)");
        fica.additionalMedicareRate = *rate;
    } else if (rule.starts_with(kOver)) {
        const std::optional<int32_t> over = wholeNumber(rule.substr(kOver.size()), kNoUpperBound);
        if (!over) badRule(data, item, std::string(rule) + ": the wage must be 0 to 99999999 (cents)");
        fica.additionalMedicareOver = *over;
    } else {
        badRule(data, item, "unknown FICA rule " + std::string(rule));
    }
}

// A company file holds a table's fields and nothing of its rules: a table
// whose rules change what it withholds cannot be installed, so no lookup
// or catalogue list may lead to it.
void checkNotInstallable(const BuiltInData& data, const CatalogueIndex& index, const TableRules& rules, size_t item) {
    const uint32_t table = CatalogueIndex::lookUp(index.tableByCode, rules.code);
    auto listed = [table](std::span<const CatalogueKey> keys) {
        return std::any_of(keys.begin(), keys.end(), [table](const CatalogueKey& k) { return k.table == table; });
    };
    auto inList = [table](std::span<const uint32_t> list) {
        return std::find(list.begin(), list.end(), table) != list.end();
    };
    if (listed(index.lookupV26) || listed(index.lookupV25) || listed(index.lookupGeneral) || inList(index.listV26) ||
        inList(index.listV25))
        badRule(data, item,
                rules.code +
                    ": a table for a 2020 Form W-4 or with ROUND=DOLLAR, SECOND ALLOWANCE or ALLOWANCE CREDIT"
                    " is in no lookup or catalogue list (a company file cannot hold its rules)");
}

void readTableRules(const BuiltInData& data, const CatalogueIndex& index, size_t from, CatalogueRules& rules) {
    ItemReader reader(data, from, kTableRulesLabel);
    const int64_t entries = reader.count("the count of entries");
    for (int64_t e = 0; e < entries; ++e) {
        const size_t codeItem = reader.position();
        const std::string code(reader.text("the entry's code"));
        const int line = data.lineOf(codeItem);
        const int64_t count = reader.count("the count of rules");
        if (code == kFicaRulesEntry) {
            if (rules.fica) badRule(data, codeItem, "the FICA entry given twice");
            FicaRules fica{.line = line};
            for (int64_t r = 0; r < count; ++r) {
                const size_t item = reader.position();
                applyFicaRule(data, item, reader.text("a rule"), fica);
            }
            rules.fica = fica;
            continue;
        }
        if (!isTableCode(index, code))
            badRule(data, codeItem, std::string(kTableRulesLabel) + " names no table " + code);
        TableRules table{.code = code, .line = line};
        for (int64_t r = 0; r < count; ++r) {
            const size_t item = reader.position();
            applyTableRule(data, item, reader.text("a rule"), table);
        }
        if (table.step2 && table.form != W4Form::From2020)
            badRule(data, codeItem, code + ": STEP2 goes with FORM=W4-2020");
        if (table.notInstallable()) checkNotInstallable(data, index, table, codeItem);
        rules.tables.push_back(std::move(table));
    }
    std::sort(rules.tables.begin(), rules.tables.end(),
              [](const TableRules& a, const TableRules& b) { return a.code < b.code; });
    auto twice = std::adjacent_find(rules.tables.begin(), rules.tables.end(),
                                    [](const TableRules& a, const TableRules& b) { return a.code == b.code; });
    if (twice != rules.tables.end())
        throw std::runtime_error("line " + std::to_string(std::max(twice[0].line, twice[1].line)) + ": " + twice->code +
                                 " has two entries in " + std::string(kTableRulesLabel));
}

void readExamples(const BuiltInData& data, const CatalogueIndex& index, size_t from, CatalogueRules& rules) {
    ItemReader reader(data, from, kExamplesLabel);
    const int64_t entries = reader.count("the count of examples");
    for (int64_t e = 0; e < entries; ++e) {
        const size_t codeItem = reader.position();
        CatalogueExample example{.code = std::string(reader.text("the example's code")), .line = data.lineOf(codeItem)};
        if (!isTableCode(index, example.code))
            badRule(data, codeItem, std::string(kExamplesLabel) + " names no table " + example.code);
        example.options = reader.text("the example's --withhold options");
        const size_t amountItem = reader.position();
        example.amount = reader.number("the example's amount");
        if (example.amount < 0 || example.amount > kNoUpperBound)
            badRule(data, amountItem, "the example's amount must be 0 to 99999999 (cents)");
        rules.examples.push_back(std::move(example));
    }
}

}  // namespace

bool TableRules::serves(FilingStatus status) const {
    return statuses.empty() || std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

bool TableRules::notInstallable() const {
    return form == W4Form::From2020 || roundDollar || secondAllowance || allowanceCredit;
}

const TableRules* CatalogueRules::find(std::string_view code) const {
    auto it = std::lower_bound(tables.begin(), tables.end(), code,
                               [](const TableRules& rules, std::string_view c) { return rules.code < c; });
    return it != tables.end() && it->code == code ? &*it : nullptr;
}

CatalogueRules readCatalogueRules(const BuiltInData& data, const CatalogueIndex& index) {
    CatalogueRules rules;
    if (const size_t at = sectionAfter(data, index, kTableRulesLabel); at != BuiltInData::npos)
        readTableRules(data, index, at, rules);
    if (const size_t at = sectionAfter(data, index, kExamplesLabel); at != BuiltInData::npos)
        readExamples(data, index, at, rules);
    return rules;
}

std::string_view filingStatusName(FilingStatus status) {
    switch (status) {
    case FilingStatus::Single: return "single";
    case FilingStatus::Married: return "married";
    case FilingStatus::Head: return "head";
    }
    return "";
}

std::optional<FilingStatus> filingStatusNamed(std::string_view name) {
    for (FilingStatus status : {FilingStatus::Single, FilingStatus::Married, FilingStatus::Head})
        if (filingStatusName(status) == name) return status;
    return std::nullopt;
}

}  // namespace qlp
