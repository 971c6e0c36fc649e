// --withhold TABLE --wage AMOUNT: what a table withholds from a wage, each
// step of the method printed (taxdata/withholding.h). TABLE is a slot, code
// or key of a table of FILE, or a code, key or jurisdiction of the catalogue
// in use, or FICA (commands/withhold_tables.h).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "commands/withhold_register.h"
#include "taxdata/catalogue.h"
#include "taxdata/table_rules.h"
#include "taxdata/withholding.h"

namespace qlp {

struct WithholdOptions {
    std::string table;  // "5" (a slot of file), a code, a key, a jurisdiction or "FICA"
    std::string file;   // a PRTAX.DAT, or empty for the catalogue alone
    int64_t wage = 0;   // cents per period
    bool wageGiven = false;
    PayPeriod period = PayPeriod::Annual;
    std::optional<int> allowances;
    std::optional<int> secondAllowances;           // of a table with a second kind of allowance
    std::optional<TaxFileVersion> companyVersion;  // the layout the catalogue's tables are taken for
    std::optional<FilingStatus> status;            // --status, or --married
    std::optional<int> w4;                         // 2019 or 2020
    bool step2 = false;
    // Form W-4 of 2020 or later: Step 3 credits, 4(a) other income and 4(b)
    // deductions a year, 4(c) extra withholding a period.
    std::optional<int64_t> credits, otherIncome, deductions, extra;
    std::optional<int64_t> yearToDate;  // FICA: wages paid earlier in the year
    // Amounts per period that a wage basis needs, given instead of worked out.
    std::optional<int64_t> federal, fica, state;
};

// An input as a message shows it: a control character (a line break, an
// escape) as "?", so that the message stays one line and acts on nothing.
std::string shownInput(std::string_view text);

// Takes the value of an option of --withhold (its name with the dashes,
// "--wage"; "" for a flag) into options; "" or the usage error.
std::string takeWithholdOption(std::string_view name, std::string_view value, WithholdOptions& options);

// 0 with the steps on out; 1 when a file cannot be read or the table cannot
// be found or worked; 2 a usage error (an input that does not apply to the
// table). One message on err otherwise.
int runWithhold(const WithholdOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);

// The lines of --withhold and --withhold-file in the usage of the table
// commands.
std::string_view withholdHelpText();

}  // namespace qlp
