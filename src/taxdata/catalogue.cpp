#include "taxdata/catalogue.h"

#include <algorithm>
#include <stdexcept>

#include "base/text_helpers.h"
#include "taxdata/builtin_data.h"

namespace qlp {

namespace {

constexpr size_t kFicaValues = 10;
constexpr std::string_view kLookupV26Label = "LOOKUP V26:";
constexpr std::string_view kLookupV25Label = "LOOKUP V25:";
constexpr std::string_view kLookupGeneralLabel = "LOOKUP GENERAL:";
constexpr std::string_view kListV26Label = "CATALOGUE LIST V26:";
constexpr std::string_view kListV25Label = "CATALOGUE LIST V25:";

[[noreturn]] void badData(const std::string& what) { throw std::runtime_error("built-in data: " + what); }

// The text before the first ":" of a table name.
std::string codeOfName(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, trimmed.find(':'));
}

// Skips one table at the cursor; false at "END:".
bool skipTable(DataCursor& cursor) {
    if (trimBlanks(cursor.readText()) == kEndOfTables) return false;
    cursor.readText();    // wageBasis
    cursor.readNumber();  // basisPercent
    cursor.readText();    // amountType
    for (int i = 0; i < 4; ++i) cursor.readNumber();
    for (int k = 1; k <= kMaxBrackets; ++k) {
        const int32_t notOver = cursor.readNumber();
        cursor.readNumber();
        cursor.readNumber();
        if (notOver == kNoUpperBound) return true;
    }
    badData("table at item " + std::to_string(cursor.position()) + " has no bracket at 99999999 within 50");
}

size_t sectionStart(const BuiltInData& data, std::string_view label, size_t from) {
    const size_t at = data.find(label, from);
    if (at == BuiltInData::npos) badData(std::string("no section ") + std::string(label));
    return at + 1;
}

void readLookup(const BuiltInData& data, const CatalogueIndex& index, std::string_view label, size_t from,
                std::map<std::string, size_t, std::less<>>& lookup) {
    DataCursor cursor(data, sectionStart(data, label, from));
    const int32_t count = cursor.readNumber();
    for (int32_t i = 0; i < count; ++i) {
        std::string key = cursor.readText();
        const std::string code = cursor.readText();
        auto table = index.tableByCode.find(code);
        if (table == index.tableByCode.end()) badData(std::string(label) + " names no table " + code);
        if (!lookup.emplace(std::move(key), table->second).second) badData(std::string(label) + " repeats a key");
    }
}

void readList(const BuiltInData& data, const CatalogueIndex& index, std::string_view label, size_t from,
              std::vector<size_t>& list) {
    DataCursor cursor(data, sectionStart(data, label, from));
    const int32_t count = cursor.readNumber();
    for (int32_t i = 0; i < count; ++i) {
        const std::string code = cursor.readText();
        auto table = index.tableByCode.find(code);
        if (table == index.tableByCode.end()) badData(std::string(label) + " names no table " + code);
        list.push_back(table->second);
    }
}

CatalogueIndex buildIndex(const BuiltInData& data) {
    CatalogueIndex index;
    // Release identification (two texts), then the FICA block.
    index.ficaBlock = 2;
    DataCursor cursor(data, index.ficaBlock + kFicaValues);
    std::vector<size_t> starts;
    for (;;) {
        const size_t start = cursor.position();
        if (!skipTable(cursor)) {
            index.endOfTables = start;
            break;
        }
        starts.push_back(start);
    }
    if (starts.size() < 3 || codeOfName(data.at(starts[0]).text) .substr(0, 4) != "FD01" ||
        codeOfName(data.at(starts[1]).text).substr(0, 4) != "FD02" || !trimBlanks(data.at(starts[2]).text).empty())
        badData("the federal tables and the empty table do not open the tables");
    index.federalTables[0] = starts[0];
    index.federalTables[1] = starts[1];
    index.emptyTable = starts[2];
    index.stateTables.assign(starts.begin() + 3, starts.end());
    index.firstStateTable = index.stateTables.empty() ? index.endOfTables : index.stateTables.front();
    for (size_t i = 0; i < starts.size(); ++i) {
        if (i == 2) continue;
        if (!index.tableByCode.emplace(codeOfName(data.at(starts[i]).text), starts[i]).second)
            badData("two tables with the code " + codeOfName(data.at(starts[i]).text));
    }

    const size_t after = index.endOfTables + 1;
    readLookup(data, index, kLookupV26Label, after, index.lookupV26);
    readLookup(data, index, kLookupV25Label, after, index.lookupV25);
    readLookup(data, index, kLookupGeneralLabel, after, index.lookupGeneral);
    readList(data, index, kListV26Label, after, index.listV26);
    readList(data, index, kListV25Label, after, index.listV25);
    return index;
}

// Reads one table as stored; false (and the name "END:") at the end marker.
bool readTable(DataCursor& cursor, TaxTable& table) {
    clearTable(table);
    const size_t start = cursor.position();
    const std::string name = trimBlanks(cursor.readText());
    if (name == kEndOfTables) {
        table.name = name;
        cursor.seek(start);
        return false;
    }
    table.name = name;
    table.wageBasis = trimBlanks(cursor.readText());
    table.basisPercent = cursor.readNumber();
    table.amountType = trimBlanks(cursor.readText());
    table.limit = cursor.readNumber();
    table.standardDeduction = cursor.readNumber();
    table.exemption = cursor.readNumber();
    table.credit = cursor.readNumber();
    for (int k = 1; k <= kMaxBrackets; ++k) {
        TaxBracket& bracket = table.brackets[k];
        bracket.notOver = cursor.readNumber();
        bracket.baseAmount = cursor.readNumber();
        bracket.percent = cursor.readNumber();
        if (bracket.notOver == kNoUpperBound) break;
    }
    return true;
}

// The cursor at the read position; a position that is no table start reads
// the empty table, so a load can never run off into other data.
DataCursor tableCursor(TaxState& p) {
    const CatalogueIndex& index = catalogueIndex();
    size_t position = p.catalogue.readPosition;
    if (position != index.endOfTables && !index.isTableStart(position)) position = index.emptyTable;
    return DataCursor(BuiltInData::instance(), position);
}

}  // namespace

bool CatalogueIndex::isTableStart(size_t position) const {
    if (position == federalTables[0] || position == federalTables[1] || position == emptyTable) return true;
    auto it = std::lower_bound(stateTables.begin(), stateTables.end(), position);
    return it != stateTables.end() && *it == position;
}

const CatalogueIndex& catalogueIndex() {
    static const CatalogueIndex index = buildIndex(BuiltInData::instance());
    return index;
}

int findBuiltInTable(TaxState& p, std::string_view key, std::string_view currentName) {
    if (!trimBlanks(currentName).empty() && currentName.find(':') == std::string_view::npos) return kTableProtected;
    const std::string code = trimBlanks(key).substr(0, 4);
    const CatalogueIndex& index = catalogueIndex();
    const auto& versionList = p.taxSet.version == TaxFileVersion::V26 ? index.lookupV26 : index.lookupV25;
    for (const auto* list : {&versionList, &index.lookupGeneral}) {
        auto found = list->find(code);
        if (found != list->end()) {
            p.catalogue.readPosition = found->second;
            return kTableFound;
        }
    }
    return code.empty() ? kTableKeyEmpty : kTableNotFound;
}

void loadBuiltInTable(TaxState& p, int slot) {
    if (slot < 1 || slot > kSlotCount) return;
    TaxTable& target = p.taxSet.slots[slot];
    DataCursor cursor = tableCursor(p);
    TaxTable table;
    if (!readTable(cursor, table)) table.name.clear();  // "END:" is no table to install
    p.catalogue.readPosition = cursor.position();

    if (p.taxSet.version == TaxFileVersion::V26) {
        const std::string basis = trimBlanksAndNuls(table.wageBasis);
        if (basis == "N") table.wageBasis = "1";
        if (basis == "G") table.wageBasis = "0";
    } else {
        const int brackets = bracketsInForce(table);
        for (int k = 1; k <= brackets; ++k) table.brackets[k].percent = rescalePercent(table.brackets[k].percent);
    }
    table.note = target.note;
    target = std::move(table);
}

void loadBuiltInTable(TaxState& p, TaxTable& table) {
    DataCursor cursor = tableCursor(p);
    std::string note = std::move(table.note);
    readTable(cursor, table);
    table.note = std::move(note);
    p.catalogue.readPosition = cursor.position();
}

void fillCatalogueList(TaxState& p) {
    const CatalogueIndex& index = catalogueIndex();
    const auto& order = p.taxSet.version == TaxFileVersion::V26 ? index.listV26 : index.listV25;
    p.catalogue.list.clear();
    p.catalogue.list.reserve(order.size());
    TaxTable table;
    for (size_t position : order) {
        p.catalogue.readPosition = position;
        loadBuiltInTable(p, table);
        std::string entry = trimBlanksAndNuls(trimBlanks(table.name).substr(0, kCatalogueNameWidth));
        if (entry.size() >= 9 && entry[8] == 'H') entry.erase(8, 1);
        p.catalogue.list.push_back(std::move(entry));
    }
}

void positionOnFederalTable(TaxState& p, int which) {
    p.catalogue.readPosition = catalogueIndex().federalTables[which == 2 ? 1 : 0];
}

void positionOnFirstStateTable(TaxState& p) { p.catalogue.readPosition = catalogueIndex().firstStateTable; }

void loadBuiltInFica(TaxState& p) {
    DataCursor cursor(BuiltInData::instance(), catalogueIndex().ficaBlock);
    TaxTableSet& set = p.taxSet;
    set.ficaRate1 = cursor.readNumber();
    set.ficaRate2 = cursor.readNumber();
    set.ficaLimit = cursor.readNumber();
    set.ficaExtraLimit = cursor.readNumber();
    set.socialSecurityRate1 = cursor.readNumber();
    set.socialSecurityRate2 = cursor.readNumber();
    set.socialSecurityLimit = cursor.readNumber();
    set.medicareRate1 = cursor.readNumber();
    set.medicareRate2 = cursor.readNumber();
    set.medicareLimit = cursor.readNumber();
    p.catalogue.readPosition = cursor.position();
}

bool positionOnSection(TaxState& p, std::string_view label) {
    const BuiltInData& data = BuiltInData::instance();
    const size_t at = data.find(label, catalogueIndex().endOfTables + 1);
    if (at == BuiltInData::npos) return false;
    p.catalogue.readPosition = label == kOptionsFormTitle ? at : at + 1;
    return true;
}

std::string readBuiltInText(TaxState& p) {
    DataCursor cursor(BuiltInData::instance(), p.catalogue.readPosition);
    std::string text = cursor.readText();
    p.catalogue.readPosition = cursor.position();
    return text;
}

int32_t readBuiltInNumber(TaxState& p) {
    DataCursor cursor(BuiltInData::instance(), p.catalogue.readPosition);
    const int32_t number = cursor.readNumber();
    p.catalogue.readPosition = cursor.position();
    return number;
}

}  // namespace qlp
