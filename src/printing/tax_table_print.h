// The tax table report of the session: printed to the destination the
// options screen chose, a screen report shown in the viewer afterwards.
#pragma once

#include "report/tax_table_report.h"

namespace qlp {

struct Ui;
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
TaxTableReportResult printTaxTableReport(Ui& p, const PrintSelections& selections);

}  // namespace qlp
