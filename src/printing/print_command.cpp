#include "printing/print_command.h"

#include "input/keyboard_layer.h"
#include "printing/print_options.h"
#include "printing/tax_table_print.h"
#include "report/tax_table_report.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "taxdata/catalogue.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// Back to the session: its screen and its function keys as they were.
void leaveCommand(Ui& p) {
    popWindow(p.console);
    popKeys(p.keyboard);
    drawFunctionKeyLine(p.keyboard);
}

}  // namespace

void printTaxTablesCommand(Ui& p) {
    pushWindow(p.console);
    pushKeysClearing(p.keyboard, FunctionKey::F2);  // saved; everything but F1 off
    setFkey(p.keyboard, FunctionKey::F9, true, "Date");
    setFkey(p.keyboard, FunctionKey::F10, true, "Go");
    drawFunctionKeyLine(p.keyboard);

    OptionsForm form = readOptionsForm(p, 0);
    drawOptionsScreen(p, form);

    for (;;) {
        PrintSelections selections;
        if (!choosePrintOptions(p, form, selections)) {
            colour(p.console, 7, 0);
            clearScreen(p.console);
            leaveCommand(p);
            return;
        }
        const TaxTableReportResult result = printTaxTableReport(p, selections);
        if (result.tablesPrinted > 0) {
            // The viewer leaves its screen and a saved key set behind.
            if (result.viewed) popKeys(p.keyboard);
            leaveCommand(p);
            return;
        }
        // Nothing printed: a range that matched no table, or a report the user
        // gave up before its first table (a printer or file that would not
        // open). The form is drawn again, its values kept, and editing starts
        // over on the first field.
        if (!result.cancelled) messageBox(p, "No tables selected, please try a different range", "", kNoticeMode);
        drawOptionsScreen(p, form);
        form.repaintOnEntry = true;
    }
}

}  // namespace qlp
