// Where a report goes and with which printer settings: the two printers of
// the company (by their port), the screen report file or a file the user
// names; the print job of a destination and the texts of output errors.
// Opening the output with its retry box is the screens' (printing/report_output).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "platform/platform.h"
#include "report/report_writer.h"

namespace qlp {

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

// The printer whose settings a destination prints with: 2 for printer 2, 1
// for everything else (a user's file takes printer 1's).
int printerNumberOf(Destination destination);

// A job for the destination: its destination and device name (a printer's
// from its port, REPORT.OUT for the screen, the trimmed name of a file). An
// empty device name is a printer that is not set up.
PrintJob selectDestination(const Settings& settings, const ReportDestination& where);

// The printer that is not set up becomes printer 1 on "LPT1:".
void useDefaultPrinter(PrintJob& job);

// 1 for "D", 2 for "L", 3 for "S", 0 for anything else.
int paperTypeNumber(std::string_view letter);

// The page settings of the job's destination in its print mode: the screen
// has 66 lines and counts its ejects; a printer (and a file) its left and
// top margin, line end, page eject ("CNT" becomes "COUNT", an empty text
// the form feed), page length, last line, paper type, set-up and mode texts.
void applyPrinterSettings(const Settings& settings, PrintJob& job);

// The retry box's text for an output error number.
std::string printerErrorText(int errorNumber);
// The same for an error of the report file name.
std::string reportFileErrorText(int errorNumber, std::string_view name);

}  // namespace qlp
