// The report writer: a report's lines, made from its templates and the field
// texts the report passes in, written to an output (a file, a device, the
// screen report file, a string, standard output) with margins, line ends,
// page breaks and the report's own page header. What needs a person (the
// retry box for output errors, the cancel keys, the sheet prompt, the screen
// report's disk notice) the writer asks of a ReportUser; the command line's
// user answers without a screen.
//
// A report runs as
//     ReportWriter writer(printJob, layout, user);
//     writer.setPageHeader(&header);
//     writer.start(std::move(output));  // a printer's set-up and mode texts
//     writer.newPage();                 // first page: header, no eject
//     writer.printLineKept({LineKind::Detail, 1, 5}, values, kept);
//     ...
//     writer.finish();                  // sends the rest and closes
// Every call returns the run's status; after Cancelled nothing more is
// written and the report should stop at its next convenient point.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "report/report_layout.h"

namespace qlp {

enum class PrintStatus {
    Done,        // written (or, for finish, the run is complete)
    Cancelled,   // the user cancelled: ESC or F10, ESC in a retry box or at the sheet prompt
    OutOfSpace,  // the screen report stopped writing after the disk check failed
};

// Where a report goes: the screen (the report file that the viewer shows
// afterwards), printer 1 or 2, or a file of the user's (written with
// printer 1's settings).
enum class Destination { Screen, Printer1, Printer2, File };

struct ReportDestination {
    Destination kind = Destination::Screen;
    std::string fileName;  // Destination::File only

    static ReportDestination screen() { return {}; }
    static ReportDestination printerNumber(int n) {
        return {n == 2 ? Destination::Printer2 : Destination::Printer1, {}};
    }
    static ReportDestination file(std::string name) { return {Destination::File, std::move(name)}; }
};

// One report run: the printer settings the writer uses (filled by
// output_destinations from the company's settings), and where the run is.
struct PrintJob {
    Destination destination = Destination::Printer1;
    std::string deviceName;  // "LPT1:" .. "COM4:", "REPORT.OUT", or the user's file
    int printMode = 2;
    int pageLength = 66;
    int lastLine = 66;
    std::string leftMargin;
    std::string lineEnd;    // empty: carriage return and line feed
    std::string pageEject;  // "COUNT": eject by blank lines
    int topMargin = 0;
    int paperType = 1;      // 1 "D", 2 "L", 3 "S"; 0 anything else
    std::string setupText;  // sent when the report begins, then the mode text
    std::string modeText;

    int lineOnPage = 0;
    int column = 0;  // characters on the current screen line
    int pageNumber = 1;
    bool cancelled = false;
    bool reportStarted = false;
    bool outOfSpace = false;
    int errorNumber = 0;
    std::string errorText;

    bool toScreen() const { return destination == Destination::Screen; }
};

// One line of a report. Count 0 prints values(1) in the template's place; a
// line without its line end is not counted.
struct ReportLine {
    LineKind kind = LineKind::Detail;
    int number = 0;  // the template's line number
    int count = 0;   // values(1)..values(count) fill the template's fields
    bool lineEnd = true;
};

// A string as a report output: the bytes are appended to it.
class StringOutput : public OutputDevice {
public:
    explicit StringOutput(std::string& text) : text_(text) {}
    int write(std::string_view bytes) override {
        text_ += bytes;
        return 0;
    }
    int close() override { return 0; }

private:
    std::string& text_;
};

class ReportWriter;

// The first line of every screen report: a blank, 32 double lines, " TOP OF
// REPORT " and 31 more (79 characters).
std::string screenReportFirstLine();

// The report's own page header, printed by newPage on every page.
class PageHeader {
public:
    virtual ~PageHeader() = default;
    virtual void printPageHeader(ReportWriter& writer, int pageNumber) = 0;
};

// The person the report asks when it needs one.
class ReportUser {
public:
    virtual ~ReportUser() = default;
    // The output reported the job's errorNumber (errorText holds its text):
    // true sends the same bytes again, false cancels the report.
    virtual bool retryOutput(const PrintJob& job) = 0;
    // Asked after lines: true when the user asked to cancel and confirmed it.
    virtual bool cancelRequested() = 0;
    // Single-sheet paper before a new page: false cancels the report.
    virtual bool insertSheet() = 0;
    // The screen report: free bytes of its drive, and the notice when they
    // are too few.
    virtual double freeBytes() = 0;
    virtual void noRoomNotice() = 0;
    // The run was cancelled and its output closed (a screen report's file
    // is to go).
    virtual void reportCancelled(const PrintJob& job) = 0;
    // The output reported an error only when it was closed.
    virtual void closeFailed(const PrintJob& job) = 0;
    // The user cancelled the report while the output was waited for (the
    // failed write is then no output error).
    virtual bool cancelledWhileWaiting() const { return false; }
};

class ReportWriter {
public:
    ReportWriter(PrintJob job, const ReportLayout& layout, ReportUser& user);
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void setPageHeader(PageHeader* header) { header_ = header; }
    // The user is asked for the cancel keys after every this many lines (a
    // device is asked after every line; the first line always asks).
    void setLinesPerKeyPoll(int lines) { linesPerKeyPoll_ = lines < 1 ? 1 : lines; }

    // Takes the open output and sends a printer's set-up and mode texts. A
    // device output gets every line when it is made, a file in chunks.
    PrintStatus start(std::unique_ptr<OutputDevice> output, bool deviceOutput);

    PrintStatus printLine(const ReportLine& line, const FieldValues& values);
    // A line of text in the place of the template of that kind and number.
    PrintStatus printText(LineKind kind, int number, std::string_view text);
    PrintStatus skipLine() { return printText(LineKind::Skip, 0, " "); }

    // printLine after a page break when the kept lines, starting with this
    // one, would pass the last line. A group never asks for more than a page
    // holds under its header, and a line that continues the group before it
    // (kept one less than that line's) breaks only where the page is full. A
    // blank line is dropped at the top of a new page.
    PrintStatus printLineKept(const ReportLine& line, const FieldValues& values, int kept);

    // Ends the page and starts the next: eject (not before the first page,
    // never in print mode 1), sheet prompt, top margin, the page header.
    PrintStatus newPage();
    // The page separator: the TOP OF REPORT line or the page rule on the
    // screen, blank lines up to the page length or the eject text on a
    // printer.
    void ejectPage();

    // Sends what is left and closes the output.
    PrintStatus finish();
    // Drops the output without sending what is left or closing it (a
    // replaced file stays as it was).
    void discard();

    const PrintJob& job() const { return job_; }
    PrintStatus status() const;

private:
    // A line of the values, or (values null) of the text.
    PrintStatus writeLine(const ReportLine& line, const FieldValues* values, std::string_view text);
    void composeLine(const ReportLine& line, const FieldValues* values, std::string_view text);
    PrintStatus afterLine();
    bool sendPending(bool force);
    void stop(bool ejectPaper);
    void checkScreenDisk();
    void checkCancelKey();
    void closeOutput();

    PrintJob job_;
    ParsedLayout layout_;
    ReportUser& user_;
    PageHeader* header_ = nullptr;
    std::unique_ptr<OutputDevice> output_;
    bool deviceOutput_ = false;
    std::string pending_;    // composed, not yet sent
    std::string blankPage_;  // a page of blank lines, made at the first eject that counts them out

    // Lines on the page when its header was done (a page holds lastLine
    // minus this under its header), and the kept count a line that continues
    // the last kept group would carry.
    int bodyStart_ = 0;
    int nextKeptInGroup_ = -1;

    // Disk check of the screen destination: free bytes the disk will have
    // when everything composed up to the last check has reached it, and
    // bytes composed since then.
    bool diskChecked_ = false;
    double freeAtCheck_ = 0;
    double composedSinceCheck_ = 0;

    int linesPerKeyPoll_ = 32;
    int linesSincePoll_ = -1;  // the first line asks
};

}  // namespace qlp
