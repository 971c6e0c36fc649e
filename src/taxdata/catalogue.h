// The built-in catalogue: lookup of a table by its four-character key,
// loading of a built-in table, and the catalogue list of table names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "taxdata/tax_table.h"

namespace qlp {

struct Program;

// Status of findBuiltInTable.
constexpr int kTableFound = -1;
constexpr int kTableNotFound = 0;
constexpr int kTableKeyEmpty = 69;
constexpr int kTableProtected = 99;

struct CatalogueState {
    std::vector<std::string> list;  // the catalogue list; position k is list[k - 1]
    size_t readPosition = 0;        // the single read position in the built-in data
};

int findBuiltInTable(Program& p, std::string_view key, std::string_view currentName);
void loadBuiltInTable(Program& p, int slot);
void loadBuiltInTable(Program& p, TaxTable& table);
void buildCatalogueList(Program& p);

}  // namespace qlp
