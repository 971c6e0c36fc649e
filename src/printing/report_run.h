// A report run on the program's screen: the print job of the destination
// chosen, the output opened with its retry box, and the writer's questions
// answered by the user through message boxes and the keyboard (ESC or F10
// between lines, the retry box for output errors, the sheet prompt, the
// screen report's disk notice).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "report/report_writer.h"

namespace qlp {

struct Ui;

// A device that stops taking output is waited for with the keyboard in the
// same wait: ESC or F10 opens the cancel box at once, and after this long
// without progress the retry box says the printer is off-line.
inline constexpr int kOutputStuckMs = 5000;

class ReportRun : public ReportUser, public OutputWaiter {
public:
    ReportRun(Ui& p, const ReportDestination& where, const ReportLayout& layout, int printMode = 2);

    // Starts the run: the "not set up" notice for a printer without a port,
    // "Press F10 to cancel printing." with F10 "Stop" as the only function
    // key, the output opened, a printer's set-up and mode texts sent. The
    // caller puts its own function keys and prompt back when the run has
    // ended. Cancelled when the user gave up opening the output; nothing was
    // written then.
    PrintStatus begin();

    ReportWriter& writer() { return writer_; }
    const PrintJob& job() const { return writer_.job(); }
    // 0, or the error of the open the user gave up.
    int openStatus() const { return openStatus_; }
    // The cancel keys are looked for after every this many lines.
    void setLinesPerKeyPoll(int lines) { writer_.setLinesPerKeyPoll(lines); }
    void setOutputStuckMs(int ms) { stuckMs_ = ms; }

    // Sends what is left and closes the output. For a completed screen
    // report browseFile is the report file to show in the viewer, otherwise
    // empty.
    PrintStatus end(std::string& browseFile);

    bool retryOutput(const PrintJob& job) override;
    bool cancelRequested() override;
    bool insertSheet() override;
    double freeBytes() override;
    void noRoomNotice() override;
    void reportCancelled(const PrintJob& job) override;
    void closeFailed(const PrintJob& job) override;
    bool cancelledWhileWaiting() const override { return cancelledWhileWaiting_; }
    bool waitWritable(int fd) override;
    // A printer command that has all of the report but has not ended: the
    // same keys and the same retry box after the same time without its end.
    bool waitEnded(int fd) override;

private:
    Ui& p_;
    bool notSetUp_ = false;
    int notSetUpNumber_ = 0;
    int openStatus_ = 0;
    int stuckMs_ = kOutputStuckMs;
    bool cancelledWhileWaiting_ = false;
    std::optional<std::chrono::steady_clock::time_point> endWaitSince_;
    ReportWriter writer_;
};

}  // namespace qlp
