#include "taxdata/catalogue.h"

#include <algorithm>
#include <iterator>

#include "base/text_helpers.h"
#include "taxdata/builtin_data.h"

namespace qlp {

namespace {

// Reads one table as stored; false (and the name "END:") at the end marker.
bool readTable(DataCursor& cursor, TaxTable& table) {
    clearTable(table);
    const size_t start = cursor.position();
    std::string name = trimBlanks(cursor.readTextView());
    if (name == kEndOfTables) {
        table.name = name;
        cursor.seek(start);
        return false;
    }
    table.name = std::move(name);
    table.wageBasis = trimBlanks(cursor.readTextView());
    table.basisPercent = cursor.readNumber();
    table.amountType = trimBlanks(cursor.readTextView());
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

// A cursor at a table's start; a position that is no table start reads the
// empty table, so a load can never run off into other data.
DataCursor tableCursor(const TaxState& p, size_t position) {
    const CatalogueIndex& index = catalogueIndex(p);
    if (position != index.endOfTables && !index.isTableStart(position)) position = index.emptyTable;
    return DataCursor(catalogueData(p), position);
}

}  // namespace

CatalogueSource builtInCatalogue() { return {&BuiltInData::instance(), &catalogueIndex()}; }

void useCatalogue(TaxState& p, CatalogueSource source) {
    p.catalogue.source = source;
    p.catalogue.list.clear();
}

TableFind findBuiltInTable(const TaxState& p, std::string_view key, std::string_view currentName) {
    if (!trimBlanks(currentName).empty() && currentName.find(':') == std::string_view::npos)
        return {TableLookup::Protected};
    const std::string code = tableCodeOf(key);
    const CatalogueIndex& index = catalogueIndex(p);
    const auto versionList = p.taxSet.version == TaxFileVersion::V26 ? index.lookupV26 : index.lookupV25;
    for (const auto list : {versionList, index.lookupGeneral}) {
        const uint32_t table = CatalogueIndex::lookUp(list, code);
        if (table != CatalogueIndex::npos32) return {TableLookup::Found, table};
    }
    return {code.empty() ? TableLookup::KeyEmpty : TableLookup::NotFound};
}

size_t installBuiltInTable(TaxState& p, int slot, size_t table) {
    DataCursor cursor = tableCursor(p, table);
    TaxTable loaded;
    if (!readTable(cursor, loaded)) loaded.name.clear();  // "END:" is no table to install
    if (slot < 1 || slot > kSlotCount) return cursor.position();
    TaxTable& target = p.taxSet.slots[slot];

    if (p.taxSet.version == TaxFileVersion::V26) {
        const std::string basis = trimBlanksAndNuls(loaded.wageBasis);
        if (basis == "N") loaded.wageBasis = "1";
        if (basis == "G") loaded.wageBasis = "0";
    } else {
        const int brackets = bracketsInForce(loaded);
        for (int k = 1; k <= brackets; ++k) loaded.brackets[k].percent = rescalePercent(loaded.brackets[k].percent);
    }
    loaded.note = target.note;
    target = std::move(loaded);
    return cursor.position();
}

size_t readBuiltInTable(const TaxState& p, size_t table, TaxTable& into) {
    DataCursor cursor = tableCursor(p, table);
    std::string note = std::move(into.note);
    readTable(cursor, into);
    into.note = std::move(note);
    return cursor.position();
}

void fillCatalogueList(TaxState& p) {
    const CatalogueIndex& index = catalogueIndex(p);
    const auto entries = p.taxSet.version == TaxFileVersion::V26 ? index.entriesV26 : index.entriesV25;
    p.catalogue.list.assign(entries.begin(), entries.end());
}

std::vector<std::string> catalogueTableCodes(CatalogueSource source) {
    const CatalogueIndex& index = *source.index;
    std::vector<std::string> codes;
    for (const auto list : {index.lookupV26, index.lookupV25, index.lookupGeneral})
        for (const CatalogueKey& entry : list) codes.emplace_back(entry.key());
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

size_t federalTable(const TaxState& p, int which) { return catalogueIndex(p).federalTables[which == 2 ? 1 : 0]; }

size_t firstStateTable(const TaxState& p) { return catalogueIndex(p).firstStateTable; }

void loadBuiltInFica(TaxState& p) {
    DataCursor cursor(catalogueData(p), catalogueIndex(p).ficaBlock);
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
}

std::optional<DataCursor> sectionCursor(const TaxState& p, std::string_view label) {
    const CatalogueIndex& index = catalogueIndex(p);
    size_t at = BuiltInData::npos;
    const auto known = std::find(std::begin(kSectionLabels), std::end(kSectionLabels), label);
    if (known != std::end(kSectionLabels)) {
        const uint32_t section = index.sections[static_cast<size_t>(known - std::begin(kSectionLabels))];
        if (section != CatalogueIndex::npos32) at = section;
    } else {
        at = catalogueData(p).find(label, index.endOfTables + 1);
    }
    if (at == BuiltInData::npos) return std::nullopt;
    return DataCursor(catalogueData(p), label == kOptionsFormTitle ? at : at + 1);
}

}  // namespace qlp
