#include "printing/report_output.h"

#include <memory>
#include <string>
#include <vector>

#include "files/shared_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "report/output_destinations.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr int kReportFileNumber = 2;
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
