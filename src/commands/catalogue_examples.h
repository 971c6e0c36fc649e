// The worked examples a catalogue carries ("EXAMPLES:"), each worked again
// by --withhold from the catalogue's own tables: what --check of a catalogue
// adds to the checks of its tables.
#pragma once

#include <vector>

#include "taxdata/catalogue.h"
#include "taxdata/table_check.h"

namespace qlp {

// One finding for each example whose amount --withhold does not give, or
// that cannot be worked, at the example's line (field "EXAMPLE").
std::vector<CheckFinding> checkCatalogueExamples(CatalogueSource catalogue);

}  // namespace qlp
