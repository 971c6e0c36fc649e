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

// Each finding a line on out with its kind (error or warning), then a line
// with the counts ("clean" when there is none). 0 when there is no error,
// 1 when there is one, 2 for a file that is neither kind or cannot be read
// (one line on err).
int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);

}  // namespace qlp
