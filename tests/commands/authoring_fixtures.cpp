#include "commands/authoring_fixtures.h"

#include "base/text_helpers.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp::test {

TaxTable installedTable(const std::string& key, TaxFileVersion version) {
    TaxState state;
    state.taxSet.version = version;
    size_t position = 0;
    if (key == "FD01" || key == "FD02") {
        position = federalTable(state, key == "FD01" ? 1 : 2);
    } else if (const TableFind find = findBuiltInTable(state, key, ""); find.found()) {
        position = find.table;
    } else {
        return TaxTable{};
    }
    installBuiltInTable(state, 1, position);
    TaxTable table = state.taxSet.slots[1];
    table.name = trimBlanks(table.name.substr(0, std::min<size_t>(table.name.size(), 70)));
    return table;
}

TaxTableSet cleanSet(TaxFileVersion version, const std::vector<std::string>& keys) {
    TaxState state;
    state.taxSet.version = version;
    loadBuiltInFica(state);
    TaxTableSet set = state.taxSet;
    set.slots[1] = installedTable("FD01", version);
    set.slots[2] = installedTable("FD02", version);
    int n = 2;
    for (const std::string& key : keys) set.slots[++n] = installedTable(key, version);
    set.tableCount = static_cast<int16_t>(n);
    return set;
}

std::vector<uint8_t> fileOf(const TaxTableSet& set) {
    return set.version == TaxFileVersion::V26 ? encodeTaxFileV26(set, {}) : encodeTaxFileV25(set, {});
}

}  // namespace qlp::test
