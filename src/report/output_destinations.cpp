#include "report/output_destinations.h"

#include <cstdlib>
#include <memory>

#include "base/text_helpers.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr int kReportFileNumber = 2;
constexpr int kScreenPageLength = 66;
constexpr std::string_view kRetryLine = "Please correct the problem and press ENTER.";

// A report file as an output: the report goes into a new file beside it,
// which the close renames over it once the report is complete; a report
// given up (or a run that ends without a close) leaves the old file as it
// was. Each write goes on where the last one ended; a write that fails
// leaves the position at its start, so that sending the same bytes again
// neither loses nor repeats any.
class ReportFile : public OutputDevice {
public:
    explicit ReportFile(std::unique_ptr<FileReplacement> file) : file_(std::move(file)) {}
    int write(std::string_view bytes) override { return file_ ? file_->write(bytes) : dos::kBadFileNumber; }
    int close() override {
        if (!file_) return 0;
        const int error = file_->commit();
        file_.reset();
        return error;
    }
    void abandon() override { file_.reset(); }

private:
    std::unique_ptr<FileReplacement> file_;
};

// A pipe or device named as a report file: written as it comes, each write
// on where the last one ended.
class DeviceFile : public OutputDevice {
public:
    explicit DeviceFile(std::unique_ptr<DosFile> file) : file_(std::move(file)) {}
    int write(std::string_view bytes) override { return file_->write(bytes.data(), bytes.size()); }
    int close() override { return file_->close(); }

private:
    std::unique_ptr<DosFile> file_;
};

// One attempt: 0 or the DOS error of the open.
int openOnce(Ui& p, const PrintJob& job, std::unique_ptr<OutputDevice>& output) {
    output.reset();
    const std::string& name = job.deviceName;
    if (isDeviceName(name)) {
        std::unique_ptr<OutputDevice> device;
        if (int error = p.platform.openDevice(name, device); error != 0) return error;
        const int width = printerSetup(p.settings, printerNumberOf(job.destination)).lineWidth;
        if (!job.toScreen() && width > 0 && name.find('.') == std::string::npos) device->setLineWidth(width);
        output = std::move(device);
        return 0;
    }
    if (p.files().entryKind(name) == DosEntryKind::Device) {
        // A pipe or device named as the file takes the report as it comes.
        if (const int status = tryOpenSharedFile(p, name, kReportFileNumber, "OUTPUT", 0)) return status;
        output = std::make_unique<DeviceFile>(std::move(p.openFiles[kReportFileNumber]));
        return 0;
    }
    // The screen report's file is named by the program: a link there is
    // never written through. A file the user names is replaced (where it
    // is a link, the file it leads to), never written over in place.
    std::unique_ptr<FileReplacement> file;
    const DosLinks links = job.toScreen() ? DosLinks::Refuse : DosLinks::Follow;
    if (int error = p.files().beginHostReplacement(p.files().hostPath(name), file, links)) return error;
    output = std::make_unique<ReportFile>(std::move(file));
    return 0;
}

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

int openReportOutput(Ui& p, PrintJob& job, std::unique_ptr<OutputDevice>& output) {
    for (;;) {
        const int error = openOnce(p, job, output);
        if (error == 0) return 0;
        job.errorNumber = error;
        job.errorText =
            isDeviceName(job.deviceName) ? printerErrorText(error) : reportFileErrorText(error, job.deviceName);
        if (messageBox(p, job.errorText, kRetryLine, kQuestionMode) == keys::kEsc) return error;
    }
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

bool sheetPrompt(Ui& p, int paperType) {
    if (paperType != 3) return true;
    return messageBox(p, "Please insert a sheet into your printer", "and hit enter to continue.  Press ESC to Cancel.",
                      kQuestionMode) != keys::kEsc;
}

bool isScreenReportFile(Ui& p, std::string_view name) {
    const std::string first = screenReportFirstLine() + "\r\n";
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    if (p.files().readStart(name, first.size(), bytes, &size) != 0) return false;
    // A report cut short by a kill may end anywhere in its first line.
    const std::string start(bytes.begin(), bytes.end());
    return size == 0 || first.compare(0, start.size(), start) == 0;
}

}  // namespace qlp
