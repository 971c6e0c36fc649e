// The report writer: a report's lines, made from its templates and the shared
// field texts, written to the screen report file, a printer or a file, with
// margins, line ends, page breaks and the report's own page header, the
// cancel check after every line and the retry box for output errors.
//
// A report runs as
//     beginReport(p, ReportDestination::printer(1), layout, header);
//     newPage(p);                         // first page: header, no eject
//     printLineKept(p, "DET", line, count, p.printing.fieldValues, kept);
//     ...
//     endReport(p, browseFile);           // closes; browseFile for the viewer
// Every call returns the run's status; after Cancelled nothing more is
// written and the report should stop at its next convenient point.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/print_job_state.h"
#include "taxdata/builtin_data.h"

namespace qlp {

struct Ui;

enum class PrintStatus {
    Done,        // written (or, for endReport, the run is complete)
    Cancelled,   // the user cancelled: ESC or F10, ESC in a retry box or at the sheet prompt
    OutOfSpace,  // the screen report stopped writing after the disk check failed
};

// Where a report goes: the screen (the report file that the viewer shows
// afterwards), printer 1 or 2, or a file of the user's (written with
// printer 1's settings).
struct ReportDestination {
    int printer = 0;  // 0 the screen, 1 or 2
    std::string fileName;

    static ReportDestination screen() { return {}; }
    static ReportDestination printerNumber(int n) { return {n, {}}; }
    static ReportDestination file(std::string name) { return {1, std::move(name)}; }
};

// Reads a layout at position: a number not used, the counts of header,
// detail and footer lines, then the templates. False, with the layout empty,
// when the data there is not a layout.
bool loadReportLayout(ReportLayout& layout, const BuiltInData& data, size_t position);

// A template with values(1)..values(count) in its fields, each left-aligned,
// blank-padded or cut to the field's width; fields without a value are blank.
std::string fillTemplate(std::string_view text, const FieldValues& values, int count);

// Starts a report: chooses the destination, takes the printer's settings,
// shows "Press F10 to cancel printing." with F10 "Stop" as the only function
// key, opens the output and sends a printer's set-up and mode texts.
// pageHeader prints the report's page header (newPage calls it). The caller
// puts its own function keys and prompt back when the report has ended.
// Cancelled when the user gave up opening the output; nothing was written
// then.
PrintStatus beginReport(Ui& p, const ReportDestination& where, ReportLayout layout,
                        std::function<void(Ui&)> pageHeader, int printMode = 2);

// One line: directive "HDR", "DET" or "FTR" (the template of that line
// number), "SKIP" (a blank line), "TXT" (values(1) raw: no margin, no line
// end, not counted). Count 0 prints values(1) in the template's place. A
// negative line number holds the line end back (and is made positive).
// "SKIP" sets values(1) to a blank and count to 0.
PrintStatus printLine(Ui& p, std::string_view directive, int& line, int& count, FieldValues& values);

// printLine after a page break when the kept lines, starting with this one,
// would pass the last line. A group never asks for more than a page holds
// under its header, and a line that continues the group before it (kept one
// less than that line's) breaks only where the page is full: a group that
// fits a page is printed on one page, a longer one fills the page and goes
// on under the header of the next. A "SKIP" line is dropped at the top of a
// new page.
PrintStatus printLineKept(Ui& p, std::string_view directive, int& line, int& count, FieldValues& values, int kept);

// Ends the page and starts the next: eject (not before the first page, never
// in print mode 1), sheet prompt, top margin, the report's page header.
PrintStatus newPage(Ui& p);

// The page separator: the TOP OF REPORT line or the page rule on the screen,
// blank lines up to the page length or the eject text on a printer.
void ejectPage(Ui& p);

// Sends what is left and closes the output. For a completed screen report
// browseFile is the report file to show in the viewer, otherwise empty.
PrintStatus endReport(Ui& p, std::string& browseFile);

}  // namespace qlp
