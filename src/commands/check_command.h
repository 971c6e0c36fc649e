// --check FILE: a company's PRTAX.DAT or a catalogue file (told apart by
// their content) checked table by table; one line per finding.
#pragma once

#include <ostream>
#include <string>

#include "taxdata/catalogue.h"

namespace qlp {

struct CheckOptions {
    std::string file;
};

// 0 clean, 1 findings (listed on out), 2 a file that is neither kind or
// cannot be read (one line on err).
int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);

}  // namespace qlp
