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
constexpr std::string_view kRetryLine = "Please correct the problem and press ENTER.";

// A report file as an output: each write goes on where the last one ended;
// a write that fails leaves the position at its start, so that sending the
// same bytes again neither loses nor repeats any.
class ReportFile : public OutputDevice {
public:
    explicit ReportFile(std::unique_ptr<DosFile> file) : file_(std::move(file)) {}
    int write(std::string_view bytes) override {
        const int64_t start = file_->position();
        const int error = file_->write(bytes.data(), bytes.size());
        if (error != 0) file_->seek(start);
        return error;
    }
    int close() override { return file_->close(); }

private:
    std::unique_ptr<DosFile> file_;
};

const PrinterSetup& printerOf(const Ui& p) { return printerSetup(p.settings, p.printing.job.destination == 2 ? 2 : 1); }

// One attempt: 0 or the DOS error of the open.
int openOnce(Ui& p, const std::string& name) {
    PrintJobState& s = p.printing;
    s.output.reset();
    s.deviceOutput = isDeviceName(name);
    if (s.deviceOutput) {
        std::unique_ptr<OutputDevice> device;
        if (int error = p.platform.openDevice(name, device); error != 0) return error;
        const int width = printerOf(p).lineWidth;
        if (s.job.destination != 0 && width > 0 && name.find('.') == std::string::npos) device->setLineWidth(width);
        s.output = std::move(device);
        return 0;
    }
    // The shared open, silently: the error is shown here with a way back.
    const int status = openSharedFile(p, name, -kReportFileNumber, "OUTPUT", 0);
    if (status != 0) return std::abs(status);
    s.output = std::make_unique<ReportFile>(std::move(p.openFiles[kReportFileNumber]));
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

void selectDestination(Ui& p, int printerNumber) {
    PrintJob& job = p.printing.job;
    job.destination = printerNumber;
    if (printerNumber == 1 || printerNumber == 2) {
        job.deviceName = printerDeviceName(printerSetup(p.settings, printerNumber).portCode);
    } else {
        job.destination = 0;
        job.deviceName = std::string(kScreenReportFile);
    }
}

void selectFileDestination(Ui& p, std::string_view fileName) {
    p.printing.job.destination = 1;
    p.printing.job.deviceName = trimBlanks(fileName);
}

int paperTypeNumber(std::string_view letter) {
    static constexpr std::string_view kTypes = "DLS";
    if (letter.size() != 1) return 0;
    const size_t at = kTypes.find(letter[0]);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void applyPrinterSettings(Ui& p) {
    PrintJob& job = p.printing.job;
    const PrinterSetup& printer = printerOf(p);
    const int margin = p.settings.printModes[job.printMode == 1 ? 1 : 2].leftMargin;
    job.leftMargin = margin > 0 ? std::string(static_cast<size_t>(margin), ' ') : std::string();
    job.lineEnd = trimBlanks(printer.lineEndText);
    job.pageEject = trimBlanks(printer.pageEjectText);
    if (job.pageEject.empty()) job.pageEject = "\f";
    if (job.pageEject == "CNT") job.pageEject = "COUNT";
    job.pageLength = printer.pageLength;
    job.lastLine = printer.lastLine;
}

int openReportOutput(Ui& p) {
    PrintJob& job = p.printing.job;
    const std::string name = job.deviceName;
    for (;;) {
        const int error = openOnce(p, name);
        if (error == 0) return 0;
        job.errorNumber = error;
        job.errorText = isDeviceName(name) ? printerErrorText(error) : sharedFileErrorText(error, name);
        if (messageBox(p, job.errorText, kRetryLine, kQuestionMode) == keys::kEsc) return error;
    }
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
    return messageBox(p, "Please insert a sheet into your printer", "and hit enter to continue.  Press ESC to Cancel.", kQuestionMode) !=
           keys::kEsc;
}

}  // namespace qlp
