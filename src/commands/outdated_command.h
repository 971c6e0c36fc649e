// --outdated FILE: each table of a company's PRTAX.DAT (the FICA block and
// the two federal tables too) against the table of the catalogue in use
// with the same key, and what differs.
#pragma once

#include <ostream>
#include <string>

#include "taxdata/catalogue.h"

namespace qlp {

struct OutdatedOptions {
    std::string file;
};

// 0 nothing out of date, 1 something is (each difference listed), 2 an
// unusable file.
int runOutdated(const OutdatedOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);

}  // namespace qlp
