// --withhold TABLE --wage AMOUNT: what a table withholds from a wage, each
// step of the method printed (taxdata/withholding.h). TABLE is a slot of
// FILE, or a code of the catalogue in use.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "taxdata/catalogue.h"
#include "taxdata/withholding.h"

namespace qlp {

struct WithholdOptions {
    std::string table;  // "5" (a slot of file) or a code ("WI01", "WI010681")
    std::string file;   // a PRTAX.DAT, or empty for the catalogue alone
    int64_t wage = 0;   // cents per period
    PayPeriod period = PayPeriod::Annual;
    int allowances = 0;
    bool married = false;  // the federal table of slot 2 (FD02) instead of slot 1 (FD01)
    // Amounts per period that a wage basis needs, given instead of worked out.
    std::optional<int64_t> federal, fica, state;
};

// 0 with the steps on out; 1 when the table cannot be found or its basis
// needs an amount that cannot be worked out; 2 an unusable file.
int runWithhold(const WithholdOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);

}  // namespace qlp
