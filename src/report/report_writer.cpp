#include "report/report_writer.h"

#include <algorithm>
#include <stdexcept>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/dos_error.h"
#include "report/output_destinations.h"
#include "screen/screen_helpers.h"
#include "widgets/disk_space_check.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr int kScreenPageLength = 66;
constexpr size_t kScreenWidth = 79;
constexpr double kScreenDiskMargin = 16000;
// Free space is asked again after this many bytes even when what was seen
// last still covers them, for other programs that fill the same disk.
constexpr double kDiskRecheckBytes = 64 * 1024;
// A file gets its lines in chunks of about this size; a device gets every
// line when it is made.
constexpr size_t kFileChunk = 64 * 1024;
constexpr char kDoubleLine = '\xCD';

ParsedTemplate parseTemplate(std::string_view text) {
    ParsedTemplate parsed;
    parsed.width = text.size();
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\') {
            const size_t close = text.find('\\', i + 1);
            if (close != std::string_view::npos &&
                text.substr(i + 1, close - i - 1).find_first_not_of(' ') == std::string_view::npos) {
                parsed.pieces.push_back({std::move(literal), static_cast<int>(close - i + 1)});
                literal.clear();
                i = close + 1;
                continue;
            }
        }
        literal += text[i++];
    }
    if (!literal.empty()) parsed.pieces.push_back({std::move(literal), 0});
    return parsed;
}

std::vector<ParsedTemplate> parseAll(const std::vector<std::string>& lines) {
    std::vector<ParsedTemplate> parsed;
    parsed.reserve(lines.size());
    for (const std::string& line : lines) parsed.push_back(parseTemplate(line));
    return parsed;
}

void appendFilled(std::string& out, const ParsedTemplate& parsed, const FieldValues& values, int count) {
    int field = 0;
    for (const TemplatePiece& piece : parsed.pieces) {
        out += piece.text;
        if (piece.fieldWidth == 0) continue;
        ++field;
        const size_t width = static_cast<size_t>(piece.fieldWidth);
        const std::string_view value = field <= count ? std::string_view(values[static_cast<size_t>(field)]) : std::string_view();
        const size_t shown = std::min(value.size(), width);
        out.append(value.data(), shown);
        out.append(width - shown, ' ');
    }
}

// The template of a directive and line number; an empty one for a line the
// layout has no text for.
const ParsedTemplate& templateOf(const PrintJobState& s, std::string_view directive, int line) {
    static const ParsedTemplate kEmpty;
    const std::vector<ParsedTemplate>* lines = nullptr;
    if (directive == "HDR") lines = &s.parsedHeader;
    else if (directive == "DET") lines = &s.parsedDetail;
    else if (directive == "FTR") lines = &s.parsedFooter;
    if (lines == nullptr || line < 1 || static_cast<size_t>(line) > lines->size()) return kEmpty;
    return (*lines)[static_cast<size_t>(line) - 1];
}

bool isScreenDevice(std::string_view name) { return upperCase(name) == "SCRN:"; }

bool ejectsByCounting(const PrintJob& job) { return job.pageEject == "COUNT" || !isDeviceName(job.deviceName); }

void closeOutput(Ui& p) {
    PrintJobState& s = p.printing;
    s.pending.clear();
    if (s.output) {
        s.output->close();
        s.output.reset();
    }
}

void stopReport(Ui& p, bool ejectPaper);

// Sends the composed bytes: a device at once, a file when a chunk is full or
// when forced. An error shows the retry box; ENTER sends the same bytes again
// (the interrupted line, margin and all), ESC cancels the report. False when
// cancelled.
bool sendPending(Ui& p, bool force) {
    PrintJobState& s = p.printing;
    if (s.pending.empty()) return true;
    if (!force && !s.deviceOutput && s.pending.size() < kFileChunk) return true;
    for (;;) {
        const int error = s.output ? s.output->write(s.pending) : dos::kBadFileNumber;
        if (error == 0) {
            s.pending.clear();
            return true;
        }
        s.job.errorNumber = error;
        s.job.errorText = printerErrorText(error);
        if (messageBox(p, s.job.errorText, "Please correct the problem and press ENTER.", kQuestionMode) == keys::kEsc) {
            s.pending.clear();
            // A printer in trouble is not asked to eject as well.
            stopReport(p, false);
            return false;
        }
    }
}

// Cancels the run: no further line is written; the screen report's file is
// closed and deleted, a printer's page ejected when asked.
void stopReport(Ui& p, bool ejectPaper) {
    PrintJobState& s = p.printing;
    PrintJob& job = s.job;
    const bool first = !job.cancelled;
    job.cancelled = true;
    if (job.destination == 0) {
        closeOutput(p);
        p.files().remove(kScreenReportFile);
        return;
    }
    if (!ejectPaper || !first || !s.output) return;
    if (ejectsByCounting(job)) {
        const std::string blankLine = job.lineEnd.empty() ? std::string(" \r\n") : job.lineEnd;
        for (int n = job.lineOnPage; n < job.pageLength; ++n) s.pending += blankLine;
    } else {
        s.pending += job.pageEject;
    }
    sendPending(p, true);
}

// After every line: a key that is waiting is read (never waited for); ESC or
// F10 asks whether to cancel. Polling the keyboard costs a system call, so it
// is done at most once in keyPollMs.
void checkCancelKey(Ui& p) {
    PrintJobState& s = p.printing;
    if (s.keyPollMs > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - s.lastKeyPoll < std::chrono::milliseconds(s.keyPollMs)) return;
        s.lastKeyPoll = now;
    }
    // The prompt, and the screen under a box that has closed, reach the
    // terminal here: nothing else shows the screen while a report prints.
    p.platform.present();
    if (!p.platform.keyWaiting()) return;
    // Read as it is: readKey would wait again after a refused function key.
    const RawKey raw = p.platform.readRawKey();
    const int code = raw.ch != 0 ? raw.ch : 128 + raw.scan;
    if (code != keys::kEsc && code != keys::kF10 && code != keys::kF12) return;
    if (messageBox(p, "Print cancel was selected.", "Press ESC to cancel printing.  ENTER = Continue.", BoxKind::QuestionWithoutHint) ==
        keys::kEsc)
        stopReport(p, true);
}

// The screen report needs 16000 free bytes on the data drive before every
// line. Asking the system costs more than writing a line, so the free space
// seen last stands while the bytes written since cannot have used it up.
void checkScreenDisk(Ui& p) {
    PrintJobState& s = p.printing;
    if (s.diskChecked && s.freeAtCheck - s.writtenSinceCheck >= kScreenDiskMargin && s.writtenSinceCheck < kDiskRecheckBytes)
        return;
    const double free = dataDriveFreeBytes(p);
    s.diskChecked = free >= kScreenDiskMargin;
    s.freeAtCheck = free;
    s.writtenSinceCheck = 0;
    if (!s.diskChecked && !checkDiskSpace(p, kScreenDiskMargin, "output file")) s.job.outOfSpace = true;
}

// printLine without ending a kept group.
PrintStatus writeLine(Ui& p, std::string_view directive, int& line, int& count, FieldValues& values) {
    PrintJobState& s = p.printing;
    PrintJob& job = s.job;
    const bool screen = job.destination == 0;
    if (screen && !job.outOfSpace) checkScreenDisk(p);
    if (screen && job.outOfSpace) return PrintStatus::OutOfSpace;
    if (job.cancelled || !s.output) return PrintStatus::Cancelled;

    bool endLine = true;
    if (line < 0) {
        endLine = false;
        line = -line;
    }
    const size_t before = s.pending.size();
    if (directive == "TXT") {
        s.pending += values[1];
    } else {
        const ParsedTemplate* pattern = &templateOf(s, directive, line);
        if (directive == "SKIP") {
            values[1] = " ";
            count = 0;
        }
        if (!screen) s.pending += job.leftMargin;
        size_t width = pattern->width;
        if (count == 0) {
            s.pending += values[1];
            width = values[1].size();
        } else if (count >= 1 && count <= 10) {
            appendFilled(s.pending, *pattern, values, count);
        }
        if (screen) job.column += static_cast<int>(width);
        // The screen device wraps a full line by itself.
        if (endLine && !(width >= kScreenWidth && isScreenDevice(job.deviceName))) {
            if (screen) {
                if (job.column < static_cast<int>(kScreenWidth)) s.pending.append(kScreenWidth - static_cast<size_t>(job.column), ' ');
                s.pending += "\r\n";
                job.column = 0;
            } else {
                s.pending += job.lineEnd.empty() ? std::string_view("\r\n") : std::string_view(job.lineEnd);
            }
            ++job.lineOnPage;
        }
    }
    if (screen) s.writtenSinceCheck += static_cast<double>(s.pending.size() - before);
    if (!sendPending(p, false)) return PrintStatus::Cancelled;
    checkCancelKey(p);
    return job.cancelled ? PrintStatus::Cancelled : PrintStatus::Done;
}

PrintStatus runStatus(const Ui& p) {
    const PrintJob& job = p.printing.job;
    if (job.cancelled) return PrintStatus::Cancelled;
    if (job.destination == 0 && job.outOfSpace) return PrintStatus::OutOfSpace;
    return PrintStatus::Done;
}

PrintStatus printEngineLine(Ui& p, std::string_view directive, std::string text, int line = 0) {
    FieldValues values;
    values[1] = std::move(text);
    int count = 0;
    return writeLine(p, directive, line, count, values);
}

}  // namespace

bool loadReportLayout(ReportLayout& layout, const BuiltInData& data, size_t position) {
    layout = ReportLayout{};
    try {
        DataCursor cursor(data, position);
        cursor.readNumber();
        const int32_t counts[3] = {cursor.readNumber(), cursor.readNumber(), cursor.readNumber()};
        std::vector<std::string>* lists[3] = {&layout.headerLines, &layout.detailLines, &layout.footerLines};
        for (int i = 0; i < 3; ++i) {
            if (counts[i] < 0 || static_cast<size_t>(counts[i]) > data.size()) throw std::out_of_range("layout count");
            for (int32_t n = 0; n < counts[i]; ++n) lists[i]->push_back(cursor.readText());
        }
    } catch (const std::out_of_range&) {
        layout = ReportLayout{};
        return false;
    }
    return true;
}

std::string fillTemplate(std::string_view text, const FieldValues& values, int count) {
    std::string out;
    appendFilled(out, parseTemplate(text), values, count);
    return out;
}

PrintStatus beginReport(Ui& p, const ReportDestination& where, ReportLayout layout,
                        std::function<void(Ui&)> pageHeader, int printMode) {
    PrintJobState& s = p.printing;
    PrintJob& job = s.job;
    closeOutput(p);  // a report that was not ended
    if (where.fileName.empty()) {
        selectDestination(p, where.printer);
    } else {
        selectFileDestination(p, where.fileName);
    }
    s.layout = std::move(layout);
    s.parsedHeader = parseAll(s.layout.headerLines);
    s.parsedDetail = parseAll(s.layout.detailLines);
    s.parsedFooter = parseAll(s.layout.footerLines);
    s.pageHeader = [&p, header = std::move(pageHeader)] { header(p); };

    job.cancelled = false;
    job.reportStarted = false;
    job.printMode = printMode == 1 ? 1 : 2;
    if (trimBlanks(job.deviceName).empty()) {
        messageBox(p, "Printer number " + std::to_string(job.destination) + " not set up.", "Using default of LPT1:", kNoticeMode);
        job.deviceName = "LPT1:";
        job.destination = 1;
    }

    for (int key = 1; key <= 10; ++key) setFkey(p.keyboard, static_cast<FunctionKey>(key), false, "");
    setFkey(p.keyboard, FunctionKey::F10, true, "Stop");
    drawFunctionKeyLine(p.keyboard);
    showPrompt(p.console, "Press F10 to cancel printing.");
    p.platform.present();

    if (job.destination == 0) {
        job.pageLength = kScreenPageLength;
        job.lastLine = kScreenPageLength;
        job.pageEject = "COUNT";
        job.leftMargin.clear();
        job.lineEnd.clear();
    } else {
        applyPrinterSettings(p);
    }
    job.errorText.clear();
    job.errorNumber = 0;
    job.pageNumber = 1;
    job.lineOnPage = 0;
    job.column = 0;
    s.bodyStart = 0;
    s.nextKeptInGroup = -1;
    s.inPageHeader = false;
    s.diskChecked = false;
    s.lastKeyPoll = {};

    job.openStatus = openReportOutput(p);
    if (job.openStatus != 0) {
        job.cancelled = true;
        return PrintStatus::Cancelled;
    }
    if (job.destination != 0) {
        const std::string texts[2] = {trimBlanks(printerSetup(p.settings, job.destination).setupText),
                                      trimBlanks(p.settings.printModes[job.printMode].modeText)};
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            s.fieldValues[1] = text;
            int line = -1;
            int count = 0;
            writeLine(p, "TXT", line, count, s.fieldValues);
        }
    }
    return runStatus(p);
}

PrintStatus printLine(Ui& p, std::string_view directive, int& line, int& count, FieldValues& values) {
    p.printing.nextKeptInGroup = -1;
    return writeLine(p, directive, line, count, values);
}

PrintStatus printLineKept(Ui& p, std::string_view directive, int& line, int& count, FieldValues& values, int kept) {
    PrintJobState& s = p.printing;
    const PrintJob& job = s.job;
    if (job.cancelled) return PrintStatus::Cancelled;
    const bool continuesGroup = kept == s.nextKeptInGroup;
    const int pageHolds = std::max(1, job.lastLine - s.bodyStart);
    const int keep = continuesGroup ? 1 : std::min(kept, pageHolds);
    // A page that holds nothing but its header gains nothing from a break.
    const bool onlyHeader = job.reportStarted && job.lineOnPage == s.bodyStart;
    if (keep + job.lineOnPage > job.lastLine && !onlyHeader && !s.inPageHeader) {
        // The page header fills the same field texts: keep this line's.
        const FieldValues saved = values;
        const std::string savedDirective(directive);
        const int savedLine = line;
        const int savedCount = count;
        newPage(p);
        values = saved;
        line = savedLine;
        count = savedCount;
        s.nextKeptInGroup = kept - 1;
        if (savedDirective == "SKIP") return runStatus(p);
        return writeLine(p, savedDirective, line, count, values);
    }
    s.nextKeptInGroup = kept - 1;
    return writeLine(p, directive, line, count, values);
}

PrintStatus newPage(Ui& p) {
    PrintJobState& s = p.printing;
    PrintJob& job = s.job;
    const bool printer = job.destination != 0;
    const int paper = printer ? paperTypeNumber(printerSetup(p.settings, job.destination).paperType) : 1;
    // Only a device is asked for a sheet; a file needs none.
    const bool device = printer && isDeviceName(job.deviceName);
    bool sheetWanted = false;
    if (paper != 1 && job.lineOnPage == job.pageLength && printer) {
        sheetWanted = device;  // the full page has left the printer by itself
    } else if (job.printMode != 1) {
        ejectPage(p);
        sheetWanted = device;
    }
    if (sheetWanted && !job.cancelled && !sheetPrompt(p, paper)) {
        // The page has just been ejected: nothing more goes to the printer.
        stopReport(p, false);
    }
    job.lineOnPage = 0;
    if (printer) {
        const int topMargin = p.settings.printModes[job.printMode].topMargin;
        for (int n = 0; n < topMargin && !job.cancelled; ++n) printEngineLine(p, "SKIP", " ");
    }
    s.nextKeptInGroup = -1;
    if (s.pageHeader && !s.inPageHeader) {
        s.inPageHeader = true;
        s.pageHeader();
        s.inPageHeader = false;
    }
    job.reportStarted = true;
    s.bodyStart = job.lineOnPage;
    return runStatus(p);
}

void ejectPage(Ui& p) {
    PrintJob& job = p.printing.job;
    const bool screen = job.destination == 0;
    if (!job.reportStarted) {
        // No eject before the first page.
        if (screen) printEngineLine(p, "FTR", " " + std::string(32, kDoubleLine) + " TOP OF REPORT " + std::string(31, kDoubleLine));
        return;
    }
    if (screen) {
        printEngineLine(p, "SKIP", " ");
        printEngineLine(p, "FTR", " " + std::string(78, kDoubleLine));
        printEngineLine(p, "SKIP", " ");
    } else if (ejectsByCounting(job)) {
        // The blank lines up to the page length are the same bytes as as
        // many "SKIP" lines (margin, one blank, line end), composed at once.
        PrintJobState& s = p.printing;
        if (job.cancelled || !s.output || job.lineOnPage >= job.pageLength) return;
        const std::string blankLine = job.leftMargin + " " + (job.lineEnd.empty() ? std::string("\r\n") : job.lineEnd);
        for (int n = job.lineOnPage; n < job.pageLength; ++n) s.pending += blankLine;
        job.lineOnPage = job.pageLength;
        if (sendPending(p, false)) checkCancelKey(p);
    } else {
        printEngineLine(p, "TXT", job.pageEject, -1);
    }
}

PrintStatus endReport(Ui& p, std::string& browseFile) {
    PrintJobState& s = p.printing;
    PrintJob& job = s.job;
    browseFile.clear();
    if (s.output) {
        if (!job.cancelled) sendPending(p, true);
        s.pending.clear();
        // A spooler that refuses the job says so only when it ends.
        const int error = s.output ? s.output->close() : 0;
        s.output.reset();
        if (error != 0 && !job.cancelled) {
            job.errorNumber = error;
            job.errorText = printerErrorText(error);
            messageBox(p, job.errorText, "The report may not have been printed in full.", kNoticeMode);
        }
    }
    const PrintStatus status = runStatus(p);
    if (status != PrintStatus::Cancelled && job.destination == 0) browseFile = std::string(kScreenReportFile);
    return status;
}

}  // namespace qlp
