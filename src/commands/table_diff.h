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
std::vector<std::string> diffTaxSets(const TaxTableSet& first, const TaxTableSet& second);

}  // namespace qlp
