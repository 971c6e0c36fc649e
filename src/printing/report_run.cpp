#include "printing/report_run.h"

#include <chrono>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/dos_error.h"
#include "printing/report_output.h"
#include "report/output_destinations.h"
#include "screen/screen_helpers.h"
#include "widgets/disk_space_check.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// The keyboard is looked at this often while an output is waited for.
constexpr int kOutputWaitSliceMs = 50;

// The job of the destination with the settings it prints with; a printer
// that is not set up prints on LPT1: (the caller says so).
PrintJob jobFor(const Ui& p, const ReportDestination& where, int printMode, bool& notSetUp) {
    const Settings& settings = p.settings;
    PrintJob job = selectDestination(settings, where);
    // After a failed disk check no screen report of the run writes again.
    job.outOfSpace = p.screenReportOutOfSpace;
    job.printMode = printMode == 1 ? 1 : 2;
    notSetUp = trimBlanks(job.deviceName).empty();
    if (notSetUp) useDefaultPrinter(job);
    applyPrinterSettings(settings, job);
    return job;
}

}  // namespace

ReportRun::ReportRun(Ui& p, const ReportDestination& where, const ReportLayout& layout, int printMode)
    : p_(p),
      notSetUpNumber_(printerNumberOf(where.kind)),
      writer_(jobFor(p, where, printMode, notSetUp_), layout, *this) {}

PrintStatus ReportRun::begin() {
    if (notSetUp_)
        messageBox(p_, "Printer number " + std::to_string(notSetUpNumber_) + " not set up.",
                   "Using default of LPT1:", kNoticeMode);
    for (int key = 1; key <= 10; ++key) setFkey(p_.keyboard, static_cast<FunctionKey>(key), false, "");
    setFkey(p_.keyboard, FunctionKey::F10, true, "Stop");
    drawFunctionKeyLine(p_.keyboard);
    showPrompt(p_.console, "Press F10 to cancel printing.");
    p_.platform.present();

    PrintJob job = writer_.job();
    std::unique_ptr<OutputDevice> output;
    openStatus_ = openReportOutput(p_, job, output);
    if (openStatus_ != 0) output.reset();
    if (output) output->setWaiter(this);
    return writer_.start(std::move(output), isDeviceName(job.deviceName));
}

PrintStatus ReportRun::end(std::string& browseFile) {
    const PrintStatus status = writer_.finish();
    if (writer_.job().outOfSpace) p_.screenReportOutOfSpace = true;
    browseFile.clear();
    if (status != PrintStatus::Cancelled && writer_.job().toScreen()) browseFile = std::string(kScreenReportFile);
    return status;
}

bool ReportRun::retryOutput(const PrintJob& job) {
    return messageBox(p_, job.errorText, "Please correct the problem and press ENTER.", kQuestionMode) != keys::kEsc;
}

// A key that is waiting is read (never waited for); ESC or F10 asks whether
// to cancel.
bool ReportRun::cancelRequested() {
    // The prompt, and the screen under a box that has closed, reach the
    // terminal here: nothing else shows the screen while a report prints.
    p_.platform.present();
    if (!p_.platform.keyWaiting()) return false;
    // Read as it is: readKey would wait again after a refused function key.
    const RawKey raw = p_.platform.readRawKey();
    const int code = raw.ch != 0 ? raw.ch : 128 + raw.scan;
    if (code != keys::kEsc && code != keys::kF10 && code != keys::kF12) return false;
    return messageBox(p_, "Print cancel was selected.", "Press ESC to cancel printing.  ENTER = Continue.",
                      BoxKind::QuestionWithoutHint) == keys::kEsc;
}

bool ReportRun::waitWritable(int fd) {
    using Clock = std::chrono::steady_clock;
    if (cancelledWhileWaiting_) return false;
    p_.platform.present();
    auto since = Clock::now();
    for (;;) {
        const OutputWait wait = p_.platform.waitForOutput(fd, kOutputWaitSliceMs);
        if (wait == OutputWait::Writable) return true;
        if (wait == OutputWait::Key) {
            if (cancelRequested()) break;
            since = Clock::now();  // the time in the cancel box is not the printer's
        }
        if (Clock::now() - since >= std::chrono::milliseconds(stuckMs_)) {
            if (messageBox(p_, printerErrorText(dos::kDeviceTimeout), "Please correct the problem and press ENTER.",
                           kQuestionMode) == keys::kEsc)
                break;
            since = Clock::now();
        }
    }
    cancelledWhileWaiting_ = true;
    return false;
}

bool ReportRun::waitEnded(int fd) {
    using Clock = std::chrono::steady_clock;
    if (cancelledWhileWaiting_) return false;
    p_.platform.present();
    if (!endWaitSince_) endWaitSince_ = Clock::now();
    const OutputWait wait = p_.platform.waitForEnd(fd, kOutputWaitSliceMs);
    if (wait == OutputWait::Writable) return true;
    if (wait == OutputWait::Key) {
        if (cancelRequested()) cancelledWhileWaiting_ = true;
        endWaitSince_ = Clock::now();
        return !cancelledWhileWaiting_;
    }
    if (Clock::now() - *endWaitSince_ >= std::chrono::milliseconds(stuckMs_)) {
        if (messageBox(p_, printerErrorText(dos::kDeviceTimeout), "Please correct the problem and press ENTER.",
                       kQuestionMode) == keys::kEsc)
            cancelledWhileWaiting_ = true;
        endWaitSince_ = Clock::now();
    }
    return !cancelledWhileWaiting_;
}

bool ReportRun::insertSheet() { return sheetPrompt(p_, 3); }

double ReportRun::freeBytes() { return dataDriveFreeBytes(p_); }

void ReportRun::noRoomNotice() {
    p_.screenReportOutOfSpace = true;
    diskSpaceNotice(p_, "output file");
}

void ReportRun::reportCancelled(const PrintJob& job) {
    if (job.toScreen()) p_.files().remove(kScreenReportFile);
}

void ReportRun::closeFailed(const PrintJob& job) {
    messageBox(p_, job.errorText, "The report may not have been printed in full.", kNoticeMode);
}

}  // namespace qlp
