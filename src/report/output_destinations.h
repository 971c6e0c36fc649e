// Where a report goes and with which printer settings: the two printers of
// the company (by their port), the screen report file or a file the user
// names; opening the output, the texts of output errors and the sheet
// prompt of single-sheet printers.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"

namespace qlp {

struct Ui;

// The file a screen report is written to, in the current directory, and that
// the viewer shows afterwards.
inline constexpr std::string_view kScreenReportFile = "REPORT.OUT";

// A name whose fifth character is ":" ("LPT1:", "COM2:", "SCRN:") is a
// device; any other name is a file.
bool isDeviceName(std::string_view name);

// The device of a printer's port code: 0 the screen report file, 1..3
// "LPT1:".."LPT3:", 4..7 "COM1:".."COM4:", 8 "LP43:", -1 "" (not set up),
// anything else "LPT1:".
std::string printerDeviceName(int portCode);

// The settings of printer n (1 or 2). A company without any printer (the
// plain COMMON.DAT carries no printer settings) has printer 1 "Printer LPT1"
// on LPT1: with the default settings, so that it can still print.
const PrinterSetup& printerSetup(const Settings& settings, int printerNumber);

// Printer n (1 or 2) or the screen (0): sets the job's destination and
// device name.
void selectDestination(Ui& p, int printerNumber);
// A file the user named: written as destination 1, with printer 1's
// settings.
void selectFileDestination(Ui& p, std::string_view fileName);

// 1 for "D", 2 for "L", 3 for "S", 0 for anything else.
int paperTypeNumber(std::string_view letter);

// The printer part of beginning a report, for destinations 1 and 2: left
// margin of the print mode, line end, page eject ("CNT" becomes "COUNT", an
// empty text the form feed), page length and last line.
void applyPrinterSettings(Ui& p);

// Opens the job's device or file as the report output (a file is created or
// emptied; a device gets the printer's line width). A failure shows its text
// with ENTER = retry and ESC = cancel. 0 when open, otherwise the error
// number of the open the user cancelled; nothing is written then.
int openReportOutput(Ui& p);

// The retry box's text for an output error number.
std::string printerErrorText(int errorNumber);

// For single-sheet paper (type 3) asks for the next sheet. False when the
// user pressed ESC (the report is to be cancelled); true otherwise and for
// every other paper type.
bool sheetPrompt(Ui& p, int paperType);

}  // namespace qlp
