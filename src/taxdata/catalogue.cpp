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

// The cursor at the read position; a position that is no table start reads
// the empty table, so a load can never run off into other data.
DataCursor tableCursor(TaxState& p) {
    const CatalogueIndex& index = catalogueIndex(p);
    size_t position = p.catalogue.readPosition;
    if (position != index.endOfTables && !index.isTableStart(position)) position = index.emptyTable;
    return DataCursor(catalogueData(p), position);
}

// The item after the table that starts at table: the start of the next one
// in storage order, or the "END:" item.
size_t itemAfterTable(const CatalogueIndex& index, uint32_t table) {
    const uint32_t opening[] = {index.federalTables[0], index.federalTables[1], index.emptyTable,
                                index.firstStateTable};
    for (size_t i = 0; i + 1 < std::size(opening); ++i)
        if (table == opening[i]) return opening[i + 1];
    auto it = std::upper_bound(index.stateTables.begin(), index.stateTables.end(), table);
    return it != index.stateTables.end() ? *it : index.endOfTables;
}

}  // namespace

CatalogueSource builtInCatalogue() { return {&BuiltInData::instance(), &catalogueIndex()}; }

void useCatalogue(TaxState& p, CatalogueSource source) {
    p.catalogue.source = source;
    p.catalogue.list.clear();
    p.catalogue.readPosition = 0;
}

int findBuiltInTable(TaxState& p, std::string_view key, std::string_view currentName) {
    if (!trimBlanks(currentName).empty() && currentName.find(':') == std::string_view::npos) return kTableProtected;
    const std::string code = tableCodeOf(key);
    const CatalogueIndex& index = catalogueIndex(p);
    const auto versionList = p.taxSet.version == TaxFileVersion::V26 ? index.lookupV26 : index.lookupV25;
    for (const auto list : {versionList, index.lookupGeneral}) {
        const uint32_t table = CatalogueIndex::lookUp(list, code);
        if (table != CatalogueIndex::npos32) {
            p.catalogue.readPosition = table;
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
    const CatalogueIndex& index = catalogueIndex(p);
    const bool v26 = p.taxSet.version == TaxFileVersion::V26;
    const auto entries = v26 ? index.entriesV26 : index.entriesV25;
    p.catalogue.list.assign(entries.begin(), entries.end());
    // As if every listed table had been read in turn: the last one's end,
    // where the next table starts (worked out without touching the data).
    const auto order = v26 ? index.listV26 : index.listV25;
    if (!order.empty()) p.catalogue.readPosition = itemAfterTable(index, order.back());
}

void positionOnFederalTable(TaxState& p, int which) {
    p.catalogue.readPosition = catalogueIndex(p).federalTables[which == 2 ? 1 : 0];
}

void positionOnFirstStateTable(TaxState& p) { p.catalogue.readPosition = catalogueIndex(p).firstStateTable; }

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
    p.catalogue.readPosition = cursor.position();
}

bool positionOnSection(TaxState& p, std::string_view label) {
    const CatalogueIndex& index = catalogueIndex(p);
    size_t at = BuiltInData::npos;
    const auto known = std::find(std::begin(kSectionLabels), std::end(kSectionLabels), label);
    if (known != std::end(kSectionLabels)) {
        const uint32_t section = index.sections[static_cast<size_t>(known - std::begin(kSectionLabels))];
        if (section != CatalogueIndex::npos32) at = section;
    } else {
        at = catalogueData(p).find(label, index.endOfTables + 1);
    }
    if (at == BuiltInData::npos) return false;
    p.catalogue.readPosition = label == kOptionsFormTitle ? at : at + 1;
    return true;
}

std::string readBuiltInText(TaxState& p) {
    DataCursor cursor(catalogueData(p), p.catalogue.readPosition);
    std::string text = cursor.readText();
    p.catalogue.readPosition = cursor.position();
    return text;
}

int32_t readBuiltInNumber(TaxState& p) {
    DataCursor cursor(catalogueData(p), p.catalogue.readPosition);
    const int32_t number = cursor.readNumber();
    p.catalogue.readPosition = cursor.position();
    return number;
}

std::vector<std::string> catalogueTableCodes(CatalogueSource source) {
    const CatalogueIndex& index = *source.index;
    std::vector<std::string> codes;
    for (const auto list : {index.lookupV26, index.lookupV25, index.lookupGeneral})
        for (const CatalogueKey& entry : list) codes.emplace_back(entry.key);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

}  // namespace qlp
