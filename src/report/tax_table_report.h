// The tax table report: built-in withholding tables of the catalogue, one
// table a page, each a block of its parameters and its bracket lines, through
// the report writer to the destination chosen on the options screen.
#pragma once

#include <string>

#include "core/print_job_state.h"
#include "taxdata/tax_table.h"

namespace qlp {

struct Program;
struct PrintSelections;

struct TaxTableReportResult {
    int tablesPrinted = 0;
    bool cancelled = false;  // by the user, at any point of the run
    bool viewed = false;     // the screen report was shown in the viewer
};

// Prints the selected built-in tables: a range in catalogue-list order, or
// every state and local table in data order (never the federal tables). The
// company's own tables are never touched. A screen report that printed a
// table is shown in the report viewer afterwards; the viewer's screen and its
// saved key set (when viewed) are the caller's to restore.
TaxTableReportResult printTaxTableReport(Program& p, const PrintSelections& selections);

// The field texts of the report's lines for one table: the basis line
// (basis text, basis percentage, type), the limits line, and bracket k's
// detail line, with the percentage on the scale of the company's version.
FieldValues basisLineValues(const TaxTable& table);
FieldValues limitsLineValues(const TaxTable& table);
FieldValues bracketLineValues(const TaxTable& table, int k, TaxFileVersion version);

}  // namespace qlp
