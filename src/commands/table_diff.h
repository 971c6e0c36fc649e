// Two tax table sets compared slot by slot: the layout, the FICA block, the
// carried header fields (without the blanks that pad them), and every
// table's name, fields and brackets in force. Sets of the two layouts
// compare by value where the layouts store the same thing differently:
// percentages on one scale, the wage basis by its meaning. The reserved note
// bytes are not compared: the last of them is the next record's first name
// byte, so they differ whenever a name does.
#pragma once

#include <string>
#include <vector>

#include "taxdata/tax_table.h"

namespace qlp {

// One line for every difference, in file order, as "what: first -> second";
// empty when the sets hold the same tables.
// A table's lines name it by the code of its name in the first set:
// "SLOT 3 (WI010681), BRACKET 1, PLUS: ...".
std::vector<std::string> diffTaxSets(const TaxTableSet& first, const TaxTableSet& second);

// The lines of two tables of the current layout, each opened by where
// ("FD01 (FD010125 -> FD010126), ").
std::vector<std::string> diffTables(const std::string& where, const TaxTable& first, const TaxTable& second);

// The line --diff adds when the files' bytes differ outside the fields it
// compares.
constexpr const char* kDiffersOutsideFields = "the files also differ outside the compared fields (reserved bytes)";

}  // namespace qlp
