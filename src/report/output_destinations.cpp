#include "report/output_destinations.h"

#include <cstdlib>
#include <memory>

#include "base/text_helpers.h"
#include "files/shared_file.h"
#include "platform/dos_error.h"

namespace qlp {

namespace {

constexpr int kScreenPageLength = 66;

}  // namespace

const PrinterSetup& printerSetup(const Settings& settings, int printerNumber) {
    const size_t n = printerNumber == 2 ? 2 : 1;
    const bool none = settings.printers[1].portCode == -1 && settings.printers[2].portCode == -1;
    if (!none || n != 1) return settings.printers[n];
    static const PrinterSetup lpt1 = [] {
        PrinterSetup setup;
        setup.name = "Printer LPT1";
        setup.portCode = 1;
        return setup;
    }();
    return lpt1;
}

int printerNumberOf(Destination destination) { return destination == Destination::Printer2 ? 2 : 1; }

bool isDeviceName(std::string_view name) { return name.size() >= 5 && name[4] == ':'; }

std::string printerDeviceName(int portCode) {
    switch (portCode) {
    case -1: return "";
    case 0: return std::string(kScreenReportFile);
    case 1:
    case 2:
    case 3: return "LPT" + std::to_string(portCode) + ":";
    case 4:
    case 5:
    case 6:
    case 7: return "COM" + std::to_string(portCode - 3) + ":";
    case 8: return "LP43:";
    default: return "LPT1:";
    }
}

PrintJob selectDestination(const Settings& settings, const ReportDestination& where) {
    PrintJob job;
    job.destination = where.kind;
    switch (where.kind) {
    case Destination::Screen: job.deviceName = std::string(kScreenReportFile); break;
    case Destination::File: job.deviceName = trimBlanks(where.fileName); break;
    case Destination::Printer1:
    case Destination::Printer2:
        job.deviceName = printerDeviceName(printerSetup(settings, printerNumberOf(where.kind)).portCode);
        break;
    }
    return job;
}

void useDefaultPrinter(PrintJob& job) {
    job.deviceName = "LPT1:";
    job.destination = Destination::Printer1;
}

int paperTypeNumber(std::string_view letter) {
    static constexpr std::string_view kTypes = "DLS";
    if (letter.size() != 1) return 0;
    const size_t at = kTypes.find(letter[0]);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void applyPrinterSettings(const Settings& settings, PrintJob& job) {
    if (job.toScreen()) {
        job.pageLength = kScreenPageLength;
        job.lastLine = kScreenPageLength;
        job.pageEject = "COUNT";
        job.leftMargin.clear();
        job.lineEnd.clear();
        job.topMargin = 0;
        job.paperType = 1;
        job.setupText.clear();
        job.modeText.clear();
        return;
    }
    const PrinterSetup& printer = printerSetup(settings, printerNumberOf(job.destination));
    const PrintModeSettings& mode = settings.printModes[job.printMode == 1 ? 1 : 2];
    job.leftMargin = mode.leftMargin > 0 ? std::string(static_cast<size_t>(mode.leftMargin), ' ') : std::string();
    job.lineEnd = trimBlanks(printer.lineEndText);
    job.pageEject = trimBlanks(printer.pageEjectText);
    if (job.pageEject.empty()) job.pageEject = "\f";
    if (job.pageEject == "CNT") job.pageEject = "COUNT";
    job.pageLength = printer.pageLength;
    job.lastLine = printer.lastLine;
    job.topMargin = mode.topMargin;
    job.paperType = paperTypeNumber(printer.paperType);
    job.setupText = trimBlanks(printer.setupText);
    job.modeText = trimBlanks(mode.modeText);
}

std::string reportFileErrorText(int errorNumber, std::string_view name) {
    if (errorNumber == dos::kLinkRefused) return std::string(name) + " is a link; the report is not written to it.";
    return sharedFileErrorText(errorNumber, name);
}

std::string printerErrorText(int errorNumber) {
    switch (errorNumber) {
    case dos::kDeviceTimeout:
    case dos::kOutOfPaper: return "Printer is off-line or out of paper.";
    case dos::kDeviceFault: return "Printer error 25 - Printer not ready.";
    case dos::kDeviceIoError: return "Printer error 57 - Printer not ready.";
    case dos::kDeviceUnavailable: return "Printer error 68 - Device unavailable.";
    default: return "General printer error # " + std::to_string(errorNumber) + ".";
    }
}

}  // namespace qlp
