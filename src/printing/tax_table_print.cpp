#include "printing/tax_table_print.h"

#include <string>

#include "printing/print_options.h"
#include "printing/report_run.h"
#include "report/report_writer.h"
#include "screen/screen_helpers.h"
#include "widgets/report_viewer.h"
#include "widgets/ui.h"

namespace qlp {

TaxTableReportResult printTaxTableReport(Ui& p, const PrintSelections& selections) {
    TaxTableReportResult result;
    ReportLayout layout;
    loadTaxTableLayout(p, layout);

    const ReportDestination where = selections.toFile ? ReportDestination::file(selections.deviceName)
                                    : selections.destination == 0
                                        ? ReportDestination::screen()
                                        : ReportDestination::printerNumber(selections.destination);
    const bool screen = where.kind == Destination::Screen;
    showPrompt(p.console, screen ? "Generating report - Please wait.  Press ESC to cancel."
                                 : "Printing report.  Press F10 to cancel printing.");
    ReportRun run(p, where, layout, 2);
    std::string browseFile;
    if (run.begin() == PrintStatus::Cancelled) {
        run.end(browseFile);
        result.cancelled = true;
        return result;
    }
    result.tablesPrinted = printTaxTables(p, run.writer(), layout, TableRange{selections.fromCode, selections.toCode});
    run.end(browseFile);
    result.cancelled = run.job().cancelled;
    // The screen report is a file of the run's own: it goes when it has been viewed.
    if (screen && result.tablesPrinted > 0 && !browseFile.empty())
        result.viewed = viewReport(p, browseFile, "TAX TABLE", true);
    return result;
}

}  // namespace qlp
