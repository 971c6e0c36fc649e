// A report's output opened for a session: the retry box of a failed open,
// the sheet prompt of single-sheet printers, and the check that the screen
// report's file is one this program wrote.
#pragma once

#include <memory>
#include <string_view>

#include "report/report_writer.h"

namespace qlp {

struct Ui;

// Opens the job's device or file as the report output (a file is created or
// emptied; a device gets the printer's line width). A failure shows its text
// with ENTER = retry and ESC = cancel. 0 when open, otherwise the error
// number of the open the user cancelled; nothing is written then.
int openReportOutput(Ui& p, PrintJob& job, std::unique_ptr<OutputDevice>& output);

// For single-sheet paper (type 3) asks for the next sheet. False when the
// user pressed ESC (the report is to be cancelled); true otherwise and for
// every other paper type.
bool sheetPrompt(Ui& p, int paperType);

// True when the screen report's file holds nothing or starts as a screen
// report does (its TOP OF REPORT line): a file this program wrote, in full or
// cut short, that the next screen report replaces without asking.
bool isScreenReportFile(Ui& p, std::string_view name);

}  // namespace qlp
