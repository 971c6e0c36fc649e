#include "taxdata/catalogue_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "base/text_helpers.h"
#include "taxdata/table_rules.h"
#include "taxdata/tax_table.h"

namespace qlp {

namespace {

constexpr size_t kFicaValues = 10;
constexpr std::string_view kLookupV26Label = "LOOKUP V26:";
constexpr std::string_view kLookupV25Label = "LOOKUP V25:";
constexpr std::string_view kLookupGeneralLabel = "LOOKUP GENERAL:";
constexpr std::string_view kListV26Label = "CATALOGUE LIST V26:";
constexpr std::string_view kListV25Label = "CATALOGUE LIST V25:";

// Complaints name the line of the item they are about, where it is known.
[[noreturn]] void badData(const BuiltInData& data, size_t item, const std::string& what) {
    const int line = item == BuiltInData::npos ? 0 : data.lineOf(item);
    throw std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + what : what);
}

bool isEndOfTables(std::string_view name) {
    const size_t first = name.find_first_not_of(" \t");
    return first != std::string_view::npos &&
           name.substr(first, name.find_last_not_of(" \t") + 1 - first) == kEndOfTables;
}

// Skips one table at the cursor, giving its name; false at "END:". Wrong
// kinds of item and the end of the data throw std::out_of_range.
bool skipTable(const BuiltInData& data, DataCursor& cursor, std::string_view& name) {
    const size_t start = cursor.position();
    name = cursor.readTextView();
    if (isEndOfTables(name)) return false;
    cursor.readTextView();  // wageBasis
    cursor.readNumber();    // basisPercent
    cursor.readTextView();  // amountType
    for (int i = 0; i < 4; ++i) cursor.readNumber();
    for (int k = 1; k <= kMaxBrackets; ++k) {
        const int32_t notOver = cursor.readNumber();
        cursor.readNumber();
        cursor.readNumber();
        if (notOver == kNoUpperBound) return true;
    }
    badData(data, start, "the table has no bracket at 99999999 within 50");
}

uint32_t toPosition(size_t position) { return static_cast<uint32_t>(position); }

// Runs reads at the cursor; an item of the wrong kind, a number out of range
// or the end of the data becomes a complaint about the item at the cursor,
// naming the line of the table being read, if any.
template <typename Reads>
void readChecked(const BuiltInData& data, const DataCursor& cursor, Reads reads, size_t table = BuiltInData::npos) {
    try {
        reads();
    } catch (const std::out_of_range&) {
        const std::string where = table != BuiltInData::npos && data.lineOf(table) > 0
                                      ? " (in the table of line " + std::to_string(data.lineOf(table)) + ")"
                                      : "";
        if (cursor.atEnd())
            badData(data, data.size() > 0 ? data.size() - 1 : BuiltInData::npos, "the data ends too soon" + where);
        badData(data, cursor.position(),
                (data.isText(cursor.position()) ? "a text where a number belongs"
                                                : "a number where a text belongs, or out of range") +
                    where);
    }
}

}  // namespace

struct CatalogueIndexBuilder::Lists {
    std::vector<uint32_t> stateTables, listV26, listV25;
    std::vector<CatalogueKey> tableByCode, lookupV26, lookupV25, lookupGeneral;
    std::vector<std::string> namesV26, namesV25;
    std::vector<std::string_view> entriesV26, entriesV25;
};

namespace {

// The item whose text is the view text of the data's texts, or npos.
size_t itemOfText(const BuiltInData& data, std::string_view text) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (!data.isText(i)) continue;
        const std::string_view at = data.text(i);
        if (at.data() == text.data() && at.size() == text.size()) return i;
    }
    return BuiltInData::npos;
}

// A key's first eight characters as one number that orders as they do
// (missing characters count as the lowest), which settles nearly every
// comparison of two codes without a call.
uint64_t leadingBytes(std::string_view key) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = value << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return value;
}

// Sorts a key list and refuses a key that occurs twice, at the line of its
// second occurrence. With codes true the keys are the tables' own codes.
void sortKeys(const BuiltInData& data, std::vector<CatalogueKey>& keys, std::string_view what, bool codes = false) {
    if (codes) {
        // The tables are many and went in in storage order. Their order is
        // worked out on the codes' leading characters held side by side (the
        // codes themselves lie all over the text), a code given twice kept
        // in storage order; then the keys are put in that order in place.
        std::vector<uint64_t> leading(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) leading[i] = leadingBytes(keys[i].key());
        std::vector<uint32_t> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            if (leading[a] != leading[b]) return leading[a] < leading[b];
            return keys[a].key() != keys[b].key() ? keys[a].key() < keys[b].key() : a < b;
        });
        leading = {};
        // Key i goes to where order names it, one cycle of moves at a time;
        // a place done is marked by its own index.
        for (size_t start = 0; start < order.size(); ++start) {
            if (order[start] == start) continue;
            const CatalogueKey first = keys[start];
            size_t at = start;
            while (order[at] != start) {
                const size_t from = order[at];
                keys[at] = keys[from];
                order[at] = static_cast<uint32_t>(at);
                at = from;
            }
            keys[at] = first;
            order[at] = static_cast<uint32_t>(at);
        }
    } else {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const CatalogueKey& a, const CatalogueKey& b) { return a.key() < b.key(); });
    }
    size_t at = 1;
    while (at < keys.size() && keys[at].key() != keys[at - 1].key()) ++at;
    if (at >= keys.size()) return;
    const CatalogueKey& first = keys[at - 1];
    const CatalogueKey& second = keys[at];
    if (codes) {
        const int firstLine = data.lineOf(first.table);
        badData(data, second.table,
                "a second table with the code " + std::string(second.key()) +
                    (firstLine > 0 ? " (the first is at line " + std::to_string(firstLine) + ")" : ""));
    }
    badData(data, itemOfText(data, second.key()),
            std::string(what) + " gives the key " + std::string(second.key()) + " twice");
}

size_t sectionStart(const BuiltInData& data, std::string_view label, size_t from) {
    const size_t at = data.find(label, from);
    if (at == BuiltInData::npos) badData(data, at, "no section " + std::string(label));
    return at + 1;
}

// The table of a full code; count and codes come from a section's items.
uint32_t tableOfCode(const BuiltInData& data, const std::vector<CatalogueKey>& tableByCode, size_t item,
                     std::string_view label) {
    const uint32_t table = CatalogueIndex::lookUp(tableByCode, data.text(item));
    if (table == CatalogueIndex::npos32)
        badData(data, item, std::string(label) + " names no table " + std::string(data.text(item)));
    return table;
}

void readLookup(const BuiltInData& data, const std::vector<CatalogueKey>& tableByCode, std::string_view label,
                size_t from, std::vector<CatalogueKey>& lookup) {
    DataCursor cursor(data, sectionStart(data, label, from));
    readChecked(data, cursor, [&] {
        const int32_t count = cursor.readNumber();
        for (int32_t i = 0; i < count; ++i) {
            const std::string_view key = cursor.readTextView();
            const size_t codeItem = cursor.position();
            cursor.readTextView();
            lookup.push_back({key, tableOfCode(data, tableByCode, codeItem, label)});
        }
    });
    sortKeys(data, lookup, label);
}

void readList(const BuiltInData& data, const std::vector<CatalogueKey>& tableByCode, std::string_view label,
              size_t from, std::vector<uint32_t>& list) {
    DataCursor cursor(data, sectionStart(data, label, from));
    readChecked(data, cursor, [&] {
        const int32_t count = cursor.readNumber();
        for (int32_t i = 0; i < count; ++i) {
            const size_t codeItem = cursor.position();
            cursor.readTextView();
            list.push_back(tableOfCode(data, tableByCode, codeItem, label));
        }
    });
}

// The sections after the tables that the report and its options screen read:
// each must be there and hold items of the kinds and counts they expect.
constexpr int32_t kMaxFormGroups = 6;
constexpr int32_t kMaxLayoutLines = 99;
constexpr int32_t kMaxFieldWidth = 78;

int32_t countAt(const BuiltInData& data, DataCursor& cursor, int32_t most, std::string_view what) {
    const size_t item = cursor.position();
    const int32_t count = cursor.readNumber();
    if (count < 0 || count > most) badData(data, item, std::string(what) + " must be 0 to " + std::to_string(most));
    return count;
}

void checkNumberIn(const BuiltInData& data, DataCursor& cursor, int32_t least, int32_t most, std::string_view what) {
    const size_t item = cursor.position();
    const int32_t value = cursor.readNumber();
    if (value < least || value > most)
        badData(data, item, std::string(what) + " must be " + std::to_string(least) + " to " + std::to_string(most));
}

// One field of a form: kind, label, row, column, edit type, width, maximum
// length, mask, default value, a spare number.
void checkFormField(const BuiltInData& data, DataCursor& cursor) {
    const size_t kindItem = cursor.position();
    const std::string_view kind = cursor.readTextView();
    if (kind != "C" && kind != "S") badData(data, kindItem, "a form field's kind must be \"C\" or \"S\"");
    cursor.readTextView();
    checkNumberIn(data, cursor, 0, 25, "a form field's row");
    checkNumberIn(data, cursor, 0, 80, "a form field's column");
    cursor.readNumber();
    checkNumberIn(data, cursor, 1, kMaxFieldWidth, "a form field's width");
    checkNumberIn(data, cursor, 1, kMaxFieldWidth, "a form field's maximum length");
    cursor.readTextView();
    cursor.readTextView();
    cursor.readNumber();
}

void checkSections(const BuiltInData& data, const CatalogueIndex& index) {
    for (size_t s = 0; s < kSectionCount; ++s)
        if (index.sections[s] == CatalogueIndex::npos32)
            badData(data, BuiltInData::npos, "no section " + std::string(kSectionLabels[s]));
    auto at = [&](std::string_view label) {
        const size_t s = static_cast<size_t>(std::find(std::begin(kSectionLabels), std::end(kSectionLabels), label) -
                                             std::begin(kSectionLabels));
        return static_cast<size_t>(index.sections[s]) + (label == kOptionsFormTitle ? 0 : 1);
    };

    DataCursor layout(data, at(kReportLayoutLabel));
    readChecked(data, layout, [&] {
        layout.readNumber();
        int32_t lines = 0;
        for (const char* what : {"the count of header lines", "the count of detail lines", "the count of footer lines"})
            lines += countAt(data, layout, kMaxLayoutLines, what);
        for (int32_t n = 0; n < lines; ++n) layout.readTextView();
    });

    DataCursor form(data, at(kOptionsFormTitle));
    readChecked(data, form, [&] {
        form.readTextView();
        const int32_t groups = countAt(data, form, kMaxFormGroups, "the options form's group count");
        for (int32_t g = 0; g < groups; ++g) {
            for (int i = 0; i < 3; ++i) form.readNumber();  // number, row, column
            form.readTextView();
            form.readNumber();  // choices
            const int32_t fields = countAt(data, form, kMaxFieldWidth, "a group's field count");
            for (int32_t k = 0; k < fields; ++k) checkFormField(data, form);
        }
    });

    // The destination group takes the printers (1 or 2) and three more fields.
    const std::pair<std::string_view, int> lists[] = {{kDestinationsOnePrinterLabel, 4},
                                                      {kDestinationsTwoPrintersLabel, 5}};
    for (const auto& entry : lists) {
        DataCursor list(data, at(entry.first));
        const int fields = entry.second;
        readChecked(data, list, [&] {
            for (int k = 0; k < fields; ++k) checkFormField(data, list);
        });
    }

    DataCursor keywords(data, at(kKeywordsLabel));
    readChecked(data, keywords, [&] {
        const int32_t count = countAt(data, keywords, kMaxFormGroups, "the keyword count");
        for (int32_t k = 0; k < count; ++k) keywords.readTextView();
    });
}

void nameEntries(const BuiltInData& data, const std::vector<uint32_t>& list, std::vector<std::string>& names,
                 std::vector<std::string_view>& entries) {
    names.reserve(list.size());
    for (uint32_t table : list) names.push_back(catalogueEntryOf(data.text(table)));
    entries.assign(names.begin(), names.end());
}

// Release identification (two texts), then the FICA block, then the tables
// up to "END:", walked item by item: each fault named at its line.
void walkTables(const BuiltInData& data, CatalogueTables& tables) {
    DataCursor cursor(data);
    readChecked(data, cursor, [&] {
        cursor.readTextView();
        cursor.readTextView();
        for (size_t i = 0; i < kFicaValues; ++i) cursor.readNumber();
    });
    for (;;) {
        const size_t start = cursor.position();
        bool table = false;
        std::string_view name;
        readChecked(
            data, cursor, [&] { table = skipTable(data, cursor, name); }, start);
        if (!table) {
            tables.endOfTables = toPosition(start);
            return;
        }
        tables.add(toPosition(start), name);
    }
}

}  // namespace

bool CatalogueTables::place(uint32_t start, std::string_view name) {
    if (count < 3) {
        opening[count] = start;
        openingNames[count] = name;
    } else {
        stateTables.push_back(start);
    }
    return count++ != 2;
}

void CatalogueTables::add(uint32_t start, std::string_view name) {
    if (place(start, name)) tableByCode.push_back({fullTableCode(name), start});
}

void CatalogueTableWalk::text(size_t index, std::string_view written) {
    switch (expect_) {
    case Expect::Release:
        if (++count_ == 2) expect_ = Expect::Fica, count_ = 0;
        return;
    case Expect::Name:
        // A doubled quote is left to the index, which reads the text
        // undoubled; so is a NUL, as the code is found after the walk up to
        // the closing quote.
        if (written.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) return stop();
        if (isEndOfTables(written)) {
            tables_.endOfTables = toPosition(index);
            ended_ = true;
            listening = false;
            return;
        }
        // The codes wait for the end, when the count of tables is known.
        if (tables_.place(toPosition(index), written)) names_.push_back(written.data());
        expect_ = Expect::Basis;
        return;
    case Expect::Basis: expect_ = Expect::BasisPercent; return;
    case Expect::AmountType: expect_ = Expect::Limits, count_ = 0; return;
    default: return stop();  // a text where a number belongs
    }
}

CatalogueTables* CatalogueTableWalk::tables() {
    if (!ended_) return nullptr;
    if (!names_.empty()) {
        // A name here holds no quote and no NUL: it ends at the first quote.
        // The names are those of FD01, FD02 and then the state tables.
        tables_.tableByCode.reserve(names_.size());
        const auto nameAt = [](const char* start) {
            return std::string_view(start, static_cast<size_t>(std::strchr(start, '"') - start));
        };
        for (size_t i = 0; i < names_.size(); ++i) {
            const uint32_t start = i < 2 ? tables_.opening[i] : tables_.stateTables[i - 2];
            tables_.tableByCode.push_back({fullTableCode(nameAt(names_[i])), start});
        }
        names_ = {};
    }
    return &tables_;
}

void CatalogueTableWalk::number(size_t, int64_t number) {
    if (number < INT32_MIN || number > INT32_MAX) return stop();
    switch (expect_) {
    case Expect::Fica:
        if (++count_ == static_cast<int>(kFicaValues)) expect_ = Expect::Name;
        return;
    case Expect::BasisPercent: expect_ = Expect::AmountType; return;
    case Expect::Limits:
        if (++count_ == 4) expect_ = Expect::NotOver, count_ = 0;
        return;
    case Expect::NotOver:
        lastBracket_ = number == kNoUpperBound;
        ++count_;
        expect_ = Expect::Amount;
        return;
    case Expect::Amount: expect_ = Expect::Percent; return;
    case Expect::Percent:
        if (lastBracket_) {
            expect_ = Expect::Name;
        } else if (count_ == kMaxBrackets) {
            stop();  // no last bracket within the most a table holds
        } else {
            expect_ = Expect::NotOver;
        }
        return;
    default: return stop();  // a number where a text belongs
    }
}

CatalogueIndexBuilder::CatalogueIndexBuilder(const BuiltInData& data, CatalogueTableWalk* walk)
    : lists_(std::make_unique<Lists>()) {
    Lists& l = *lists_;
    CatalogueIndex& index = index_;
    if (data.size() >= CatalogueIndex::npos32) badData(data, BuiltInData::npos, "too many items");
    // Every reader takes numbers of 32 bits.
    if (const size_t wide = data.firstWideNumber(); wide != BuiltInData::npos)
        badData(data, wide, "number out of range");

    // Release identification (two texts), then the FICA block, then the tables.
    index.ficaBlock = 2;
    CatalogueTables found;
    CatalogueTables* tables = walk != nullptr ? walk->tables() : nullptr;
    if (tables == nullptr) {
        tables = &found;
        walkTables(data, found);
    }
    l.stateTables = std::move(tables->stateTables);
    l.stateTables.shrink_to_fit();
    l.tableByCode = std::move(tables->tableByCode);
    const uint32_t* opening = tables->opening;
    const std::string_view* openingNames = tables->openingNames;
    index.endOfTables = tables->endOfTables;
    if (tables->count < 3 || !fullTableCode(openingNames[0]).starts_with("FD01") ||
        !fullTableCode(openingNames[1]).starts_with("FD02") || !trimBlanks(openingNames[2]).empty())
        badData(data, tables->count == 0 ? BuiltInData::npos : opening[0],
                "the federal tables and the empty table do not open the tables");
    index.federalTables[0] = opening[0];
    index.federalTables[1] = opening[1];
    index.emptyTable = opening[2];
    index.firstStateTable = l.stateTables.empty() ? index.endOfTables : l.stateTables.front();
    sortKeys(data, l.tableByCode, "the tables", true);

    const size_t after = index.endOfTables + 1;
    readLookup(data, l.tableByCode, kLookupV26Label, after, l.lookupV26);
    readLookup(data, l.tableByCode, kLookupV25Label, after, l.lookupV25);
    readLookup(data, l.tableByCode, kLookupGeneralLabel, after, l.lookupGeneral);
    readList(data, l.tableByCode, kListV26Label, after, l.listV26);
    readList(data, l.tableByCode, kListV25Label, after, l.listV25);
    nameEntries(data, l.listV26, l.namesV26, l.entriesV26);
    nameEntries(data, l.listV25, l.namesV25, l.entriesV25);
    for (size_t s = 0; s < kSectionCount; ++s) {
        const size_t at = data.find(kSectionLabels[s], after);
        index.sections[s] = at == BuiltInData::npos ? CatalogueIndex::npos32 : toPosition(at);
    }
    checkSections(data, index);

    index.stateTables = l.stateTables;
    index.tableByCode = l.tableByCode;
    index.lookupV26 = l.lookupV26;
    index.lookupV25 = l.lookupV25;
    index.lookupGeneral = l.lookupGeneral;
    index.listV26 = l.listV26;
    index.listV25 = l.listV25;
    index.entriesV26 = l.entriesV26;
    index.entriesV25 = l.entriesV25;
    // The optional sections of rules and examples, checked as the rest.
    readCatalogueRules(data, index);
}

CatalogueIndexBuilder::~CatalogueIndexBuilder() = default;

bool CatalogueIndex::isTableStart(size_t position) const {
    if (position == federalTables[0] || position == federalTables[1] || position == emptyTable) return true;
    auto it = std::lower_bound(stateTables.begin(), stateTables.end(), position);
    return it != stateTables.end() && *it == position;
}

uint32_t CatalogueIndex::lookUp(std::span<const CatalogueKey> list, std::string_view key) {
    auto it = std::lower_bound(list.begin(), list.end(), key,
                               [](const CatalogueKey& entry, std::string_view k) { return entry.key() < k; });
    return it != list.end() && it->key() == key ? it->table : npos32;
}

std::string catalogueEntryOf(std::string_view name) {
    std::string entry = trimBlanksAndNuls(trimBlanks(name).substr(0, kCatalogueNameWidth));
    if (entry.size() >= 9 && entry[8] == 'H') entry.erase(8, 1);
    return entry;
}

}  // namespace qlp
