// A program on the headless platform with a small report of the tests' own:
// a two-line page header ("PAGE n" and a rule) and a detail line of two
// fields, written through the report writer to any destination.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printing/report_run.h"
#include "report/report_writer.h"
#include "test_support.h"

namespace qlp::test {

// "PAGE \  \" and "----"; detail 1 "\    \|\  \", detail 2 a 79-character
// template of one field.
ReportLayout testLayout();

// Each line followed by carriage return and line feed.
std::string crlf(const std::vector<std::string>& lines);
// A line padded with blanks to the screen report's 79 characters.
std::string pad79(const std::string& line);

// "PAGE n" and the rule.
struct TestPageHeader : PageHeader {
    void printPageHeader(ReportWriter& writer, int pageNumber) override;
};

struct WriterRig : ProgramRig {
    TempDir dir;
    PrintStatus lastStatus = PrintStatus::Done;
    TestPageHeader header;
    ReportLayout layout = testLayout();
    std::unique_ptr<ReportRun> report;  // the run begun last
    int linesPerKeyPoll = 1;            // the keyboard is looked at after every line

    // Printer 1 on LPT1: with a page of 10 lines, last line 8, form-feed
    // eject, CR LF line ends, continuous paper; print mode 2 with a left
    // margin of 2, a top margin of 1 and the mode text "M2", mode 1 with
    // neither margin and "M1".
    WriterRig();

    PrintStatus begin(const ReportDestination& where, int printMode = 2);
    // Detail line 1 with "L<n>" and "x"; kept > 0 goes through printLineKept.
    PrintStatus detail(int n, int kept = 0);
    PrintStatus page() { return writer().newPage(); }
    ReportWriter& writer() { return report->writer(); }
    const PrintJob& job() const { return report->job(); }
    // Ends the report; the browse file it hands back.
    std::string end();
    // A whole report: pages of the given numbers of detail lines.
    void run(const ReportDestination& where, const std::vector<int>& linesPerPage, int printMode = 2);

    // A key for a message box of the report: the cancel check after each
    // line does not see it.
    void boxKey(int key, HeadlessPlatform::Check check = {}) {
        platform.quietPolls(1 << 30).key(key, std::move(check));
    }

    std::string device(const std::string& name) { return platform.deviceOutput[name]; }
    std::string file(const std::string& name) const;
};

}  // namespace qlp::test
