#include "report/report_writer.h"

#include <algorithm>

#include "base/text_helpers.h"
#include "platform/dos_error.h"
#include "report/output_destinations.h"

namespace qlp {

namespace {

constexpr size_t kScreenWidth = 79;
constexpr double kScreenDiskMargin = 16000;
// Free space is asked again after this many bytes even when what was seen
// last still covers them, for other programs that fill the same disk.
constexpr double kDiskRecheckBytes = 64 * 1024;
// A file gets its lines in chunks of about this size; a device gets every
// line when it is made.
constexpr size_t kFileChunk = 64 * 1024;
constexpr char kDoubleLine = '\xCD';

bool isScreenDevice(std::string_view name) { return upperCase(name) == "SCRN:"; }

bool ejectsByCounting(const PrintJob& job) { return job.pageEject == "COUNT" || !isDeviceName(job.deviceName); }

std::string_view lineEndOf(const PrintJob& job) {
    return job.lineEnd.empty() ? std::string_view("\r\n") : std::string_view(job.lineEnd);
}

}  // namespace

std::string screenReportFirstLine() {
    return " " + std::string(32, kDoubleLine) + " TOP OF REPORT " + std::string(31, kDoubleLine);
}

ReportWriter::ReportWriter(PrintJob job, const ReportLayout& layout, ReportUser& user)
    : job_(std::move(job)), layout_(layout), user_(user) {
    job_.cancelled = false;
    job_.reportStarted = false;
    job_.printMode = job_.printMode == 1 ? 1 : 2;
    job_.pageNumber = 1;
    job_.lineOnPage = 0;
    job_.column = 0;
    job_.errorNumber = 0;
    job_.errorText.clear();
}

PrintStatus ReportWriter::status() const {
    if (job_.cancelled) return PrintStatus::Cancelled;
    if (job_.toScreen() && job_.outOfSpace) return PrintStatus::OutOfSpace;
    return PrintStatus::Done;
}

PrintStatus ReportWriter::start(std::unique_ptr<OutputDevice> output, bool deviceOutput) {
    output_ = std::move(output);
    deviceOutput_ = deviceOutput;
    if (!output_) {
        job_.cancelled = true;
        return PrintStatus::Cancelled;
    }
    if (!job_.toScreen()) {
        for (const std::string* text : {&job_.setupText, &job_.modeText})
            if (!text->empty()) printText(LineKind::Text, 0, *text);
    }
    return status();
}

void ReportWriter::closeOutput() {
    pending_.clear();
    if (output_) {
        if (job_.cancelled) {
            output_->abandon();
        } else {
            output_->close();
        }
        output_.reset();
    }
}

// Sends the composed bytes: a device at once, a file when a chunk is full or
// when forced. An error asks the user; a retry sends the same bytes again
// (the interrupted line, margin and all), otherwise the report is
// cancelled. False when cancelled.
bool ReportWriter::sendPending(bool force) {
    if (pending_.empty()) return true;
    if (!force && !deviceOutput_ && pending_.size() < kFileChunk) return true;
    for (;;) {
        const int error = output_ ? output_->write(pending_) : dos::kBadFileNumber;
        if (error == 0) {
            pending_.clear();
            return true;
        }
        if (user_.cancelledWhileWaiting()) {
            pending_.clear();
            // The printer does not take what it has: no eject either.
            stop(false);
            return false;
        }
        job_.errorNumber = error;
        job_.errorText = printerErrorText(error);
        if (!user_.retryOutput(job_)) {
            pending_.clear();
            // A printer in trouble is not asked to eject as well.
            stop(false);
            return false;
        }
    }
}

// Cancels the run: no further line is written; the screen report's output
// is closed (and its file goes), a printer's page ejected when asked.
void ReportWriter::stop(bool ejectPaper) {
    const bool first = !job_.cancelled;
    job_.cancelled = true;
    if (job_.toScreen()) {
        closeOutput();
        if (first) user_.reportCancelled(job_);
        return;
    }
    if (!ejectPaper || !first || !output_) return;
    if (ejectsByCounting(job_)) {
        const std::string blankLine = job_.lineEnd.empty() ? std::string(" \r\n") : job_.lineEnd;
        for (int n = job_.lineOnPage; n < job_.pageLength; ++n) pending_ += blankLine;
    } else {
        pending_ += job_.pageEject;
    }
    sendPending(true);
}

// After lines: the user is asked whether a cancel key was pressed, after
// every line for a device and every few lines for a file, so that a fast
// report spends nothing on it.
void ReportWriter::checkCancelKey() {
    if (!deviceOutput_ && linesSincePoll_ >= 0 && ++linesSincePoll_ < linesPerKeyPoll_) return;
    linesSincePoll_ = 0;
    if (user_.cancelRequested()) stop(true);
}

// The screen report needs 16000 free bytes on the data drive before every
// line, counting the bytes composed but not yet written. Asking the system
// costs more than writing a line, so the free space seen last stands while
// the bytes composed since cannot have used it up.
void ReportWriter::checkScreenDisk() {
    if (diskChecked_ && freeAtCheck_ - composedSinceCheck_ >= kScreenDiskMargin &&
        composedSinceCheck_ < kDiskRecheckBytes)
        return;
    freeAtCheck_ = user_.freeBytes() - static_cast<double>(pending_.size());
    composedSinceCheck_ = 0;
    diskChecked_ = freeAtCheck_ >= kScreenDiskMargin;
    if (diskChecked_) return;
    job_.outOfSpace = true;
    user_.noRoomNotice();
    // What was composed before is written, so that the viewer shows it.
    sendPending(true);
}

void ReportWriter::composeLine(const ReportLine& line, const FieldValues* values, std::string_view text) {
    const bool screen = job_.toScreen();
    const size_t before = pending_.size();
    if (values != nullptr) text = (*values)[1];
    if (line.kind == LineKind::Skip) text = " ";
    if (line.kind == LineKind::Text) {
        pending_ += text;
    } else {
        const ParsedTemplate& pattern = layout_.line(line.kind, line.number);
        const bool verbatim = line.kind == LineKind::Skip || line.count == 0 || values == nullptr;
        if (!screen) pending_ += job_.leftMargin;
        size_t width = pattern.width;
        if (verbatim) {
            pending_ += text;
            width = text.size();
        } else if (line.count >= 1 && line.count <= 10) {
            appendFilled(pending_, pattern, *values, line.count);
        }
        if (screen) job_.column += static_cast<int>(width);
        // The screen device wraps a full line by itself.
        if (line.lineEnd && !(width >= kScreenWidth && isScreenDevice(job_.deviceName))) {
            if (screen) {
                if (job_.column < static_cast<int>(kScreenWidth))
                    pending_.append(kScreenWidth - static_cast<size_t>(job_.column), ' ');
                pending_ += "\r\n";
                job_.column = 0;
            } else {
                pending_ += lineEndOf(job_);
            }
            ++job_.lineOnPage;
        }
    }
    if (screen) composedSinceCheck_ += static_cast<double>(pending_.size() - before);
}

PrintStatus ReportWriter::afterLine() {
    if (!sendPending(false)) return PrintStatus::Cancelled;
    checkCancelKey();
    return status();
}

PrintStatus ReportWriter::writeLine(const ReportLine& line, const FieldValues* values, std::string_view text) {
    nextKeptInGroup_ = -1;
    if (job_.toScreen() && !job_.outOfSpace) checkScreenDisk();
    if (job_.toScreen() && job_.outOfSpace) return PrintStatus::OutOfSpace;
    if (job_.cancelled || !output_) return PrintStatus::Cancelled;
    composeLine(line, values, text);
    return afterLine();
}

PrintStatus ReportWriter::printLine(const ReportLine& line, const FieldValues& values) {
    return writeLine(line, &values, {});
}

PrintStatus ReportWriter::printText(LineKind kind, int number, std::string_view text) {
    return writeLine({kind, number, 0, kind != LineKind::Text}, nullptr, text);
}

PrintStatus ReportWriter::printLineKept(const ReportLine& line, const FieldValues& values, int kept) {
    if (job_.cancelled) return PrintStatus::Cancelled;
    const bool continuesGroup = kept == nextKeptInGroup_;
    const int pageHolds = std::max(1, job_.lastLine - bodyStart_);
    const int keep = continuesGroup ? 1 : std::min(kept, pageHolds);
    // A page that holds nothing but its header gains nothing from a break.
    const bool onlyHeader = job_.reportStarted && job_.lineOnPage == bodyStart_;
    const bool breaks = keep + job_.lineOnPage > job_.lastLine && !onlyHeader;
    if (breaks) newPage();
    if (breaks && line.kind == LineKind::Skip) {
        nextKeptInGroup_ = kept - 1;
        return status();
    }
    const PrintStatus result = printLine(line, values);
    nextKeptInGroup_ = kept - 1;
    return result;
}

PrintStatus ReportWriter::newPage() {
    const bool printer = !job_.toScreen();
    // Only a device is asked for a sheet; a file needs none.
    const bool device = printer && isDeviceName(job_.deviceName);
    bool sheetWanted = false;
    if (printer && job_.paperType != 1 && job_.lineOnPage == job_.pageLength) {
        sheetWanted = device;  // the full page has left the printer by itself
    } else if (job_.printMode != 1) {
        ejectPage();
        sheetWanted = device;
    }
    // The page has just been ejected: nothing more goes to the printer.
    if (sheetWanted && job_.paperType == 3 && !job_.cancelled && !user_.insertSheet()) stop(false);
    job_.lineOnPage = 0;
    if (printer)
        for (int n = 0; n < job_.topMargin && !job_.cancelled; ++n) skipLine();
    nextKeptInGroup_ = -1;
    if (header_ != nullptr) header_->printPageHeader(*this, job_.pageNumber);
    ++job_.pageNumber;
    job_.reportStarted = true;
    bodyStart_ = job_.lineOnPage;
    return status();
}

void ReportWriter::ejectPage() {
    const bool screen = job_.toScreen();
    if (!job_.reportStarted) {
        // No eject before the first page.
        if (screen) printText(LineKind::Footer, 0, screenReportFirstLine());
        return;
    }
    if (screen) {
        skipLine();
        printText(LineKind::Footer, 0, " " + std::string(78, kDoubleLine));
        skipLine();
    } else if (ejectsByCounting(job_)) {
        // The blank lines up to the page length are the same bytes as as
        // many blank report lines (margin, one blank, line end), composed at
        // once.
        if (job_.cancelled || !output_ || job_.lineOnPage >= job_.pageLength) return;
        // A page's worth of them is made once for the run; each page takes
        // as many as it needs from its end.
        const size_t lineSize = job_.leftMargin.size() + 1 + lineEndOf(job_).size();
        const size_t bytes = static_cast<size_t>(job_.pageLength - job_.lineOnPage) * lineSize;
        if (blankPage_.size() < bytes) {
            const std::string blankLine = job_.leftMargin + " " + std::string(lineEndOf(job_));
            while (blankPage_.size() < bytes) blankPage_ += blankLine;
        }
        pending_.append(blankPage_, blankPage_.size() - bytes);
        job_.lineOnPage = job_.pageLength;
        afterLine();
    } else {
        printText(LineKind::Text, 0, job_.pageEject);
    }
}

PrintStatus ReportWriter::finish() {
    if (output_) {
        if (!job_.cancelled) sendPending(true);
        pending_.clear();
        // A spooler that refuses the job says so only when it ends; a
        // cancelled job is given up, not waited for.
        int error = 0;
        if (job_.cancelled) {
            output_->abandon();
        } else {
            error = output_->close();
        }
        output_.reset();
        // Given up while the printer command was still at the report: the
        // command was ended, and the report counts as cancelled.
        if (error != 0 && user_.cancelledWhileWaiting()) job_.cancelled = true;
        if (error != 0 && !job_.cancelled) {
            job_.errorNumber = error;
            job_.errorText = printerErrorText(error);
            user_.closeFailed(job_);
        }
    }
    return status();
}

void ReportWriter::discard() {
    // Dropped unclosed: a replaced file stays as it was.
    pending_.clear();
    output_.reset();
}

}  // namespace qlp
