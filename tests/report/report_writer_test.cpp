#include "report/report_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "platform/output_devices.h"
#include "printing/report_run.h"
#include "report/output_destinations.h"
#include "report/report_writer_fixture.h"
#include "taxdata/builtin_data.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::crlf;
using test::pad79;
using test::WriterRig;

const std::string kTopOfReport = " " + std::string(32, '\xCD') + " TOP OF REPORT " + std::string(31, '\xCD');
const std::string kPageRule = " " + std::string(78, '\xCD');

// The two lines of the message box on the screen, trimmed.
std::string boxLines(const TextScreen& s) {
    return trimBlanks(test::rowText(s, 12, 11, 69)) + " / " + trimBlanks(test::rowText(s, 13, 11, 69));
}

// The lines of each page of a printer's output (pages end with a form feed),
// trailing blanks taken off.
std::vector<std::vector<std::string>> pagesOf(const std::string& output) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : output) {
        if (c == '\f') {
            pages.emplace_back();
        } else if (c == '\n') {
            pages.back().push_back(trimBlanks(line.substr(0, line.size() - 1)));
            line.clear();
        } else {
            line += c;
        }
    }
    return pages;
}

TEST(ReportTemplates, FieldsAreFilledLeftAlignedAndCut) {
    FieldValues v;
    v[1] = "AB";
    v[2] = "TOOLONGTEXT";
    v[3] = "Z";
    struct Case {
        const char* text;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {"[\\  \\]", 1, "[AB  ]"},                // padded
        {"\\  \\\\  \\", 2, "AB  TOOL"},          // cut, fields side by side
        {"\\ \\-\\ \\-\\ \\", 2, "AB -TOO-   "},  // a field without a value is blank
        {"a\\b\\c \\", 1, "a\\b\\c \\"},          // backslashes around other text are verbatim
        {"no fields", 3, "no fields"},
        {"\\\\|", 3, "AB|"},  // the narrowest field: two characters
    };
    for (const Case& c : cases) EXPECT_EQ(fillTemplate(c.text, v, c.count), c.expected) << c.text;
}

TEST(ReportTemplates, LayoutIsReadFromTheBuiltInData) {
    const BuiltInData& data = BuiltInData::instance();
    ReportLayout layout;
    ASSERT_TRUE(loadReportLayout(layout, data, data.find("TAX TABLE REPORT:") + 1));
    EXPECT_EQ(layout.headerLines.size(), 7u);
    EXPECT_EQ(layout.detailLines.size(), 1u);
    EXPECT_TRUE(layout.footerLines.empty());
    EXPECT_EQ(layout.headerLines[1], "TAX TABLE INFORMATION");
    FieldValues v;
    v[1] = "GROSS";
    v[2] = "   0.00000";
    v[3] = "$";
    EXPECT_EQ(fillTemplate(layout.headerLines[2], v, 3),
              "  WAGE BASIS: GROSS             PERCENTAGE OF BASIS:    0.00000   TYPE: $  ");

    // Positions that hold no layout, and counts that run past the data.
    const BuiltInData broken = BuiltInData::parse("\"X\" 1 2 0 0 \"only one\"\n1 -1 0 0\n");
    EXPECT_FALSE(loadReportLayout(layout, broken, 0));
    EXPECT_FALSE(loadReportLayout(layout, broken, 1));
    EXPECT_FALSE(loadReportLayout(layout, broken, 6));
    EXPECT_TRUE(layout.headerLines.empty());
}

TEST(ReportWriter, ScreenReportFileWithTopLinePageRulesAndPadding) {
    WriterRig rig;
    rig.begin(ReportDestination::screen());
    EXPECT_EQ(trimBlanks(test::rowText(rig.platform.screen(), 23)), "Press F10 to cancel printing.");
    EXPECT_EQ(test::rowText(rig.platform.screen(), 24, 65, 80),
              "F9     \xB3"
              "F10 Stop");  // F10 alone
    EXPECT_EQ(test::rowText(rig.platform.screen(), 24, 1, 8), "F1     \xB3");
    rig.page();
    rig.detail(1);
    rig.detail(2);
    rig.writer().skipLine();
    rig.page();
    rig.detail(3);
    EXPECT_EQ(rig.end(), "REPORT.OUT");
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    EXPECT_EQ(rig.file("REPORT.OUT"),
              crlf({kTopOfReport, pad79("PAGE 1"), pad79("----"), pad79("L1    |x"), pad79("L2    |x"), pad79(""),  //
                    pad79(""), kPageRule, pad79(""), pad79("PAGE 2"), pad79("----"), pad79("L3    |x")}));
    EXPECT_EQ(rig.job().pageNumber, 3);
    EXPECT_TRUE(rig.platform.deviceOutput.empty());
}

TEST(ReportWriter, HeldLineEndAndFullWidthLineOnTheScreenDevice) {
    WriterRig rig;
    rig.begin(ReportDestination::screen());
    FieldValues v;
    v[1] = "ab";
    v[2] = "c";
    rig.writer().printLine({LineKind::Detail, 1, 2, false}, v);
    rig.writer().printLine({LineKind::Detail, 1, 2}, v);
    // Count 0 prints values(1) whatever the template says.
    v[1] = "verbatim";
    rig.writer().printLine({LineKind::Detail, 1, 0}, v);
    rig.end();
    EXPECT_EQ(rig.file("REPORT.OUT"), crlf({pad79("ab    |c   ab    |c"), pad79("verbatim")}));

    // A file named "SCRN:" is the screen device, which wraps a line of 79 or
    // more characters by itself.
    rig.p.settings.printModes[2] = {};
    rig.begin(ReportDestination::file("SCRN:"));
    v[1] = "wide";
    rig.writer().printLine({LineKind::Detail, 2, 1}, v);
    rig.writer().printLine({LineKind::Detail, 1, 1}, v);
    rig.end();
    EXPECT_EQ(rig.device("SCRN:"), pad79("wide") + crlf({"wide  |    "}));
}

TEST(ReportWriter, PrinterMarginsTextsEjectsAndTopMargin) {
    WriterRig rig;
    rig.p.settings.printers[1].setupText = "\x1B@";
    rig.run(ReportDestination::printerNumber(1), {3, 1});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    // No eject before the first page; a form feed before every later one.
    EXPECT_EQ(rig.device("LPT1:"),
              "\x1B@M2" + crlf({"   ", "  PAGE 1   ", "  ----", "  L1    |x   ", "  L2    |x   ", "  L3    |x   "}) +
                  "\f" + crlf({"   ", "  PAGE 2   ", "  ----", "  L4    |x   "}));
}

TEST(ReportWriter, PrinterSettingsTable) {
    struct Case {
        const char* name;
        const char* eject;
        const char* lineEnd;
        int printMode;
        ReportDestination where;
        const char* target;  // device, or a file name
        std::string expected;
    };
    const Case cases[] = {
        // Counted pages: blank lines (margin, blank, line end) up to the page length.
        {"counted", "CNT", "", 2, ReportDestination::printerNumber(1), "LPT1:",
         "M2" + crlf({"   ", "  PAGE 1   ", "  ----", "  L1    |x   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ",
                      "  PAGE 2   ", "  ----", "  L2    |x   "})},
        // Print mode 1 never ejects; its own margins and text.
        {"mode 1", "", "", 1, ReportDestination::printerNumber(1),
         "LPT1:", "M1" + crlf({"PAGE 1   ", "----", "L1    |x   ", "PAGE 2   ", "----", "L2    |x   "})},
        // The printer's own line end and eject text.
        {"line end", "<FF>", "~", 2, ReportDestination::printerNumber(1),
         "LPT1:", "M2   ~  PAGE 1   ~  ----~  L1    |x   ~<FF>   ~  PAGE 2   ~  ----~  L2    |x   ~"},
        // A file of the user's: printer 1's texts, blank lines instead of the form feed.
        {"user file", "", "", 2, ReportDestination::file("OUT.PRN"), "OUT.PRN",
         "M2" + crlf({"   ", "  PAGE 1   ", "  ----", "  L1    |x   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ",
                      "  PAGE 2   ", "  ----", "  L2    |x   "})},
    };
    for (const Case& c : cases) {
        WriterRig rig;
        rig.p.settings.printers[1].pageEjectText = c.eject;
        rig.p.settings.printers[1].lineEndText = c.lineEnd;
        rig.p.settings.printers[1].paperType = "S";  // a file is never asked for a sheet
        if (std::string(c.target) == "LPT1:") rig.p.settings.printers[1].paperType = "D";
        rig.run(c.where, {1, 1}, c.printMode);
        const std::string written = std::string(c.target).back() == ':' ? rig.device(c.target) : rig.file(c.target);
        EXPECT_EQ(written, c.expected) << c.name;
        EXPECT_EQ(rig.lastStatus, PrintStatus::Done) << c.name;
    }
}

TEST(ReportWriter, DeviceLineWidthBreaksLongerLines) {
    WriterRig rig;
    rig.p.settings.printModes[2] = {};
    rig.p.settings.printers[1].lineWidth = 8;
    rig.run(ReportDestination::printerNumber(1), {1});
    EXPECT_EQ(rig.device("LPT1:"), crlf({"PAGE 1  ", " ", "----", "L1    |x", "   "}));
}

// Kept groups on a printer whose page holds 6 lines under the 2-line header
// (none when the last line is 2).
TEST(ReportWriter, KeptGroupsStayOnOnePageOrFillWholePages) {
    struct Case {
        const char* name;
        int lines;
        bool remainingCount;  // kept = lines left; otherwise 51 - k as the tax table report asks
        std::vector<size_t> pageLines;
        int lastLine = 8;
    };
    const Case cases[] = {
        {"4 lines, 51 - k", 4, false, {6}},
        {"6 lines, 51 - k", 6, false, {8}},
        {"14 lines, 51 - k", 14, false, {8, 8, 4}},
        {"7 lines left", 7, true, {8, 3}},
        {"4 lines left", 4, true, {6}},
        {"no room under the header", 3, false, {3, 3, 3}, 2},
    };
    for (const Case& c : cases) {
        WriterRig rig;
        rig.p.settings.printModes[2] = {};
        rig.p.settings.printers[1].lastLine = c.lastLine;
        rig.begin(ReportDestination::printerNumber(1));
        rig.page();
        for (int k = 1; k <= c.lines; ++k) rig.detail(k, c.remainingCount ? c.lines - k + 1 : 51 - k);
        rig.end();
        const auto pages = pagesOf(rig.device("LPT1:"));
        std::vector<size_t> sizes;
        int n = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            sizes.push_back(pages[i].size());
            ASSERT_GE(pages[i].size(), 3u) << c.name << ": a header with no line under it";
            EXPECT_EQ(pages[i][0], "PAGE " + std::to_string(i + 1)) << c.name;
            // The line that waited for the page break keeps its own values.
            for (size_t l = 2; l < pages[i].size(); ++l)
                EXPECT_EQ(pages[i][l], padOrCut("L" + std::to_string(++n), 6) + "|x") << c.name;
        }
        EXPECT_EQ(sizes, c.pageLines) << c.name;
    }
}

TEST(ReportWriter, KeptGroupThatDoesNotFitStartsANewPageAndSkipIsDropped) {
    WriterRig rig;
    rig.p.settings.printModes[2] = {};
    rig.begin(ReportDestination::printerNumber(1));
    rig.page();
    for (int k = 1; k <= 4; ++k) rig.detail(k);  // 6 of 8 lines
    EXPECT_EQ(rig.writer().printLineKept({LineKind::Skip}, FieldValues{}, 3),
              PrintStatus::Done);  // new page, no blank line
    rig.detail(5, 3);
    rig.detail(6, 2);
    rig.detail(7, 1);
    rig.end();
    const std::vector<std::vector<std::string>> expected{
        {"PAGE 1", "----", "L1    |x", "L2    |x", "L3    |x", "L4    |x"},
        {"PAGE 2", "----", "L5    |x", "L6    |x", "L7    |x"}};
    EXPECT_EQ(pagesOf(rig.device("LPT1:")), expected);
}

TEST(ReportWriter, ScreenKeepsFiftyLinesUnderTheHeader) {
    WriterRig rig;
    rig.begin(ReportDestination::screen());
    rig.page();
    for (int k = 1; k <= 50; ++k) rig.detail(k, 51 - k);
    rig.page();
    rig.detail(51, 50);
    rig.end();
    const std::string out = rig.file("REPORT.OUT");
    // 1 top line, 2 header lines, 50 lines, the 3 lines of the page rule, 2 header lines, 1 line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 59);
    EXPECT_EQ(out.find(kPageRule), 54u * 81);
}

TEST(ReportWriter, OutputErrorRetriesTheLineOrCancels) {
    WriterRig reference;
    reference.run(ReportDestination::printerNumber(1), {3, 2});
    const std::string complete = reference.device("LPT1:");

    for (int error : {dos::kOutOfPaper, dos::kDeviceIoError, dos::kDiskFull}) {
        WriterRig rig;
        rig.platform.deviceWriteError["LPT1:"] = {6, error};  // the second detail line
        std::string shown;
        rig.boxKey(keys::kEnter, [&](const TextScreen& s) { shown = boxLines(s); });
        rig.run(ReportDestination::printerNumber(1), {3, 2});
        EXPECT_EQ(shown, printerErrorText(error) + " / Please correct the problem and press ENTER.");
        EXPECT_EQ(rig.device("LPT1:"), complete) << error;
        EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
        EXPECT_EQ(rig.job().errorNumber, error);
    }

    WriterRig rig;
    rig.platform.deviceWriteError["LPT1:"] = {6, dos::kOutOfPaper};
    rig.boxKey(keys::kEsc);
    rig.run(ReportDestination::printerNumber(1), {3, 2});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled);
    EXPECT_EQ(rig.device("LPT1:"), complete.substr(0, complete.find("  L2")));
}

TEST(ReportWriter, FullDiskInTheMiddleOfAFileIsRetriedWithoutLossOrRepeat) {
    const std::vector<int> pages(40, 150);  // about 90 KB: more than one chunk
    WriterRig reference;
    reference.run(ReportDestination::file("REF.PRN"), pages);
    const std::string complete = reference.file("REF.PRN");
    ASSERT_GT(complete.size(), 80000u);

    WriterRig rig;
    std::string shown;
    rig.boxKey(keys::kEnter, [&](const TextScreen& s) { shown = boxLines(s); });
    rig.begin(ReportDestination::file("OUT.PRN"));
    rig.p.files().failOperation(2, dos::kDiskFull);  // the second chunk
    int n = 0;
    for (int lines : pages) {
        rig.page();
        for (int i = 0; i < lines; ++i) rig.detail(++n);
    }
    rig.end();
    EXPECT_EQ(shown, "General printer error # 61. / Please correct the problem and press ENTER.");
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    EXPECT_TRUE(rig.file("OUT.PRN") == complete);
}

TEST(ReportWriter, CancelBoxContinuesWithoutLossOrStopsAndEjects) {
    WriterRig reference;
    reference.run(ReportDestination::printerNumber(1), {3, 2});
    const std::string complete = reference.device("LPT1:");

    {
        WriterRig rig;
        std::string shown;
        rig.platform.quietPolls(4).key(keys::kEsc).key(keys::kEnter, [&](const TextScreen& s) {
            shown = boxLines(s);
            EXPECT_EQ(test::rowText(s, 15, 11, 69), std::string(59, '\xCD'));  // no hint line
        });
        rig.run(ReportDestination::printerNumber(1), {3, 2});
        EXPECT_EQ(shown, "Print cancel was selected. / Press ESC to cancel printing.  ENTER = Continue.");
        EXPECT_EQ(rig.device("LPT1:"), complete);
        EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    }
    // Mode text, top margin, two header lines, L1, L2: F10 after L2; the page
    // is ejected with its form feed and nothing follows.
    for (const char* eject : {"", "CNT"}) {
        WriterRig rig;
        rig.p.settings.printers[1].pageEjectText = eject;
        rig.platform.quietPolls(5).key(keys::kF10).key(keys::kEsc);
        rig.run(ReportDestination::printerNumber(1), {3, 2});
        EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled);
        const std::string printed = "M2" + crlf({"   ", "  PAGE 1   ", "  ----", "  L1    |x   ", "  L2    |x   "});
        // Five lines on the page of ten: five blank lines when counting.
        EXPECT_EQ(rig.device("LPT1:"), printed + (*eject ? std::string(crlf({" ", " ", " ", " ", " "})) : "\f"))
            << eject;
    }
}

TEST(ReportWriter, CancelledScreenReportLeavesNoFileAndTheNextOneStartsAfresh) {
    WriterRig rig;
    rig.platform.quietPolls(3).key(keys::kEsc).key(keys::kEsc);
    rig.run(ReportDestination::screen(), {2, 2});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled);
    EXPECT_FALSE(test::pathExists(rig.dir.file("REPORT.OUT")));
    std::string browse = "unchanged";
    EXPECT_EQ(rig.report->end(browse), PrintStatus::Cancelled);
    EXPECT_EQ(browse, "");

    rig.run(ReportDestination::screen(), {1});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    EXPECT_EQ(rig.file("REPORT.OUT"), crlf({kTopOfReport, pad79("PAGE 1"), pad79("----"), pad79("L1    |x")}));
}

TEST(ReportWriter, OtherKeysAreConsumedAndTheKeyboardIsNeverWaitedFor) {
    WriterRig rig;
    rig.platform.key('a').key(keys::kF5).key(keys::kCtrlR);
    rig.run(ReportDestination::screen(), {2});  // a wait would find the script ended
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    EXPECT_EQ(rig.platform.pendingKeys(), 0u);

    // By default the keyboard is looked at after every 32 lines: the first
    // line finds the key at once.
    WriterRig timed;
    timed.linesPerKeyPoll = 32;
    timed.platform.key(keys::kEsc).key(keys::kEsc);
    timed.run(ReportDestination::screen(), {30});
    EXPECT_EQ(timed.lastStatus, PrintStatus::Cancelled);
    EXPECT_FALSE(test::pathExists(timed.dir.file("REPORT.OUT")));
}

TEST(ReportWriter, ScreenReportStopsWritingWhenTheDiskFillsUp) {
    WriterRig rig;
    // Room for the three lines before L1 and 16000 bytes more: L1's check
    // passes, the next one would not.
    rig.platform.setDiskFree(16000 + 3 * 81);
    std::string shown;
    rig.boxKey(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
    rig.begin(ReportDestination::screen());
    rig.page();
    rig.detail(1);
    rig.platform.setDiskFree(15999);
    EXPECT_EQ(rig.detail(2), PrintStatus::OutOfSpace);
    rig.page();
    EXPECT_EQ(rig.detail(3), PrintStatus::OutOfSpace);
    EXPECT_EQ(rig.end(), "REPORT.OUT");  // the viewer shows what was written
    EXPECT_EQ(rig.lastStatus, PrintStatus::OutOfSpace);
    EXPECT_EQ(shown, "There is insufficient disk space for output file. / Please exit the program and make more room.");
    EXPECT_EQ(rig.file("REPORT.OUT"), crlf({kTopOfReport, pad79("PAGE 1"), pad79("----"), pad79("L1    |x")}));

    // The rest of the run writes no screen report, without asking again.
    rig.platform.setDiskFree(1e9);
    rig.run(ReportDestination::screen(), {1});
    EXPECT_EQ(rig.lastStatus, PrintStatus::OutOfSpace);
    EXPECT_EQ(rig.file("REPORT.OUT"), "");
}

// A disk that holds the screen report alone: its free space is what the
// report file leaves of its capacity.
// A disk that holds only the screen report: REPORT.OUT and the new one
// being written beside it.
struct SmallDisk : HeadlessPlatform {
    double capacity = 0;
    double diskFreeBytes(int) override {
        double used = 0;
        for (const std::string& name : test::entriesOf(".")) {
            struct stat st {};
            if (name.rfind("REPORT.OUT", 0) == 0 && ::stat(name.c_str(), &st) == 0)
                used += static_cast<double>(st.st_size);
        }
        return capacity - used;
    }
};

// Before every screen line 16000 bytes must be free, counting what has been
// composed and not yet written: the report stops with the notice where the
// next line would leave less, and the viewer gets every line before it.
TEST(ReportWriter, ScreenDiskCheckCountsTheBytesNotYetWritten) {
    const std::vector<int> pages(20, 60);  // about 100 KB of 81-byte lines
    WriterRig reference;
    reference.run(ReportDestination::screen(), pages);
    const std::string complete = reference.file("REPORT.OUT");
    ASSERT_GT(complete.size(), 90000u);

    for (const double capacity : {16000.0, 17000.0, 40000.0, 70000.0, 100000.0, 130000.0}) {
        test::TempDir dir;
        SmallDisk disk;
        disk.capacity = capacity;
        Ui p(disk);
        const bool fits = static_cast<double>(complete.size()) + 16000 - 81 <= capacity;
        std::string shown;
        if (!fits) disk.quietPolls(1 << 30).key(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
        const ReportLayout layout = test::testLayout();
        test::TestPageHeader header;
        ReportRun run(p, ReportDestination::screen(), layout);
        run.writer().setPageHeader(&header);
        run.begin();
        int n = 0;
        for (int lines : pages) {
            run.writer().newPage();
            for (int i = 0; i < lines; ++i) {
                FieldValues v;
                v[1] = "L" + std::to_string(++n);
                v[2] = "x";
                run.writer().printLine({LineKind::Detail, 1, 2}, v);
            }
        }
        std::string browse;
        const PrintStatus status = run.end(browse);
        const std::vector<uint8_t> bytes = test::readFile(dir.file("REPORT.OUT"));
        const std::string written(bytes.begin(), bytes.end());
        EXPECT_EQ(browse, "REPORT.OUT") << capacity;  // the viewer shows what was written
        // Every line whose check saw 16000 bytes left after it and before it.
        const size_t lines = fits ? complete.size() / 81 : static_cast<size_t>((capacity - 16000) / 81) + 1;
        EXPECT_EQ(written.size(), lines * 81) << capacity;
        EXPECT_TRUE(written == complete.substr(0, written.size())) << capacity;
        EXPECT_EQ(status, fits ? PrintStatus::Done : PrintStatus::OutOfSpace) << capacity;
        EXPECT_EQ(
            shown,
            fits ? ""
                 : "There is insufficient disk space for output file. / Please exit the program and make more room.")
            << capacity;
    }
}

TEST(ReportWriter, SheetPromptForSingleSheetsAndItsEscapeCancelsTheReport) {
    WriterRig rig;
    rig.p.settings.printModes[2] = {};
    rig.p.settings.printers[1].paperType = "S";
    std::string shown;
    rig.boxKey(keys::kEnter, [&](const TextScreen& s) { shown = boxLines(s); });
    rig.boxKey(keys::kEsc);
    rig.run(ReportDestination::printerNumber(1), {2, 2, 2});
    EXPECT_EQ(shown, "Please insert a sheet into your printer / and hit enter to continue.  Press ESC to Cancel.");
    EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled);
    EXPECT_EQ(rig.device("LPT1:"), crlf({"PAGE 1   ", "----", "L1    |x   ", "L2    |x   "}) + "\f");
    EXPECT_TRUE(rig.platform.startedPrograms.empty());
    EXPECT_EQ(rig.platform.pendingKeys(), 0u);

    // A page filled exactly on single sheets is not ejected: the next sheet
    // is asked for at once.
    WriterRig full;
    full.p.settings.printModes[2] = {};
    full.p.settings.printers[1].paperType = "S";
    full.p.settings.printers[1].lastLine = 10;
    full.boxKey(keys::kEnter);
    full.boxKey(keys::kEnter);
    full.run(ReportDestination::printerNumber(1), {8, 1});
    EXPECT_EQ(full.lastStatus, PrintStatus::Done);
    EXPECT_EQ(pagesOf(full.device("LPT1:")).size(), 1u);
}

TEST(ReportWriter, SerialPrinterThroughTheRealDeviceLayer) {
    // The headless program with the devices of the Linux host.
    struct HostDevices : HeadlessPlatform {
        std::map<std::string, std::string> routes;
        int openDevice(std::string_view name, std::unique_ptr<OutputDevice>& device) override {
            return openOutputDevice(name, routes, device);
        }
    };
    HostDevices platform;
    Ui p(platform);
    test::TempDir dir;
    platform.routes["COM2"] = dir.file("serial.out");
    p.settings.printers[2] = p.settings.printers[1];
    p.settings.printers[2].portCode = 5;
    p.settings.printers[2].pageEjectText = "";
    p.settings.printers[2].lineWidth = 6;
    ReportRun run(p, ReportDestination::printerNumber(2), test::testLayout());
    EXPECT_EQ(run.begin(), PrintStatus::Done);
    EXPECT_EQ(run.job().deviceName, "COM2:");
    FieldValues v;
    v[1] = "serial";
    v[2] = "ok";
    run.writer().printLine({LineKind::Detail, 1, 2}, v);
    std::string browse;
    EXPECT_EQ(run.end(browse), PrintStatus::Done);
    const std::vector<uint8_t> bytes = test::readFile(dir.file("serial.out"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), crlf({"serial", "|ok  "}));
}

// A printer on a pipe that nobody reads: the program waits for it with the
// keyboard in the same wait, and the keys are released only once it waits.
struct StuckPrinter : HeadlessPlatform {
    std::map<std::string, std::string> routes;
    bool waited = false;
    int openDevice(std::string_view name, std::unique_ptr<OutputDevice>& device) override {
        return openOutputDevice(name, routes, device);
    }
    bool keyWaiting() override { return waited && HeadlessPlatform::keyWaiting(); }
    OutputWait waitForOutput(int fd, int timeoutMs) override {
        waited = true;
        return HeadlessPlatform::waitForOutput(fd, timeoutMs);
    }
};

TEST(ReportWriter, APrinterThatStopsReadingNeverHoldsTheKeyboard) {
    ::alarm(30);  // a write that holds the program ends the test run
    struct Case {
        const char* name;
        bool pressF10;  // F10 while the printer is stuck; otherwise the retry box comes by itself
        const char* box;
        bool command = false;  // a printer command that never reads, which the cancel must end
    };
    for (const Case c :
         {Case{"F10", true, "Print cancel was selected. / Press ESC to cancel printing.  ENTER = Continue."},
          Case{"stuck", false, "Printer is off-line or out of paper. / Please correct the problem and press ENTER."},
          Case{"command", true, "Print cancel was selected. / Press ESC to cancel printing.  ENTER = Continue.",
               true}}) {
        test::TempDir dir;
        const std::string fifo = dir.file("printer");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // held, never read
        ASSERT_GE(reader, 0);
        StuckPrinter platform;
        platform.routes["LPT1"] = c.command ? "|sleep 60" : fifo;
        Ui p(platform);
        p.settings.printers[1].portCode = 1;
        std::string shown;
        if (!c.pressF10) platform.quietPolls(1 << 30);
        platform.key(c.pressF10 ? keys::kF10 : keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
        if (c.pressF10) platform.key(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
        const auto start = std::chrono::steady_clock::now();
        ReportRun run(p, ReportDestination::printerNumber(1), test::testLayout());
        run.setOutputStuckMs(c.pressF10 ? 60000 : 200);
        ASSERT_EQ(run.begin(), PrintStatus::Done);
        FieldValues v;
        v[1] = "line";
        int lines = 0;
        while (lines < 20000 && run.writer().printLine({LineKind::Detail, 2, 1}, v) == PrintStatus::Done) ++lines;
        std::string browse;
        EXPECT_EQ(run.end(browse), PrintStatus::Cancelled) << c.name;
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10) << c.name;
        EXPECT_GT(lines, 100) << c.name << ": the pipe took lines until it was full";
        EXPECT_EQ(shown, c.box) << c.name;
        EXPECT_TRUE(platform.waited) << c.name;
        ::close(reader);
    }
    ::alarm(0);
}

// True once a process has ended (gone, or a zombie nobody has reaped yet),
// waiting up to five seconds for it.
bool processEnded(int pid) {
    for (int i = 0; i < 500; ++i) {
        const std::vector<uint8_t> bytes = test::readFile("/proc/" + std::to_string(pid) + "/stat");
        const std::string stat(bytes.begin(), bytes.end());
        const size_t close = stat.rfind(')');
        if (stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0) return true;
        ::usleep(10000);
    }
    return false;
}

// A printer command that reads the whole report and then does not end: the
// program waits for its end with the keyboard in the same wait (F10 opens
// the cancel box; after the time without an end the retry box comes by
// itself), and the cancel ends the command and all it started.
struct EndlessPrinter : HeadlessPlatform {
    std::map<std::string, std::string> routes;
    bool waitedForEnd = false;
    std::function<bool()> commandHasAll;  // the keys are held back until then
    int openDevice(std::string_view name, std::unique_ptr<OutputDevice>& device) override {
        return openOutputDevice(name, routes, device);
    }
    bool keyWaiting() override { return waitedForEnd && commandHasAll() && HeadlessPlatform::keyWaiting(); }
    OutputWait waitForEnd(int fd, int timeoutMs) override {
        waitedForEnd = true;
        return HeadlessPlatform::waitForEnd(fd, timeoutMs);
    }
};

TEST(ReportWriter, APrinterCommandThatNeverEndsIsGivenUpWithTheKeyboard) {
    ::alarm(30);
    struct Case {
        const char* name;
        bool pressF10;
        const char* box;
    };
    for (const Case c :
         {Case{"F10", true, "Print cancel was selected. / Press ESC to cancel printing.  ENTER = Continue."},
          Case{"stuck", false, "Printer is off-line or out of paper. / Please correct the problem and press ENTER."}}) {
        test::TempDir dir;
        const std::string script = dir.file("spooler");
        test::writeFile(script, "#!/bin/sh\necho $$ > " + dir.file("pid") + "\ncat > " + dir.file("out") +
                                    "\nsleep 60 &\necho $! > " + dir.file("helper") + "\nwait\n");
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        auto textOf = [&](const char* name) {
            const std::vector<uint8_t> bytes =
                test::pathExists(dir.file(name)) ? test::readFile(dir.file(name)) : std::vector<uint8_t>{};
            return std::string(bytes.begin(), bytes.end());
        };
        EndlessPrinter platform;
        platform.routes["LPT1"] = "|" + script;
        platform.commandHasAll = [&] { return !textOf("helper").empty(); };
        Ui p(platform);
        p.settings.printers[1].portCode = 1;
        p.settings.printModes[2] = {};
        std::string shown;
        if (!c.pressF10) platform.quietPolls(1 << 30);
        platform.key(c.pressF10 ? keys::kF10 : keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
        if (c.pressF10) platform.key(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
        const auto start = std::chrono::steady_clock::now();
        ReportRun run(p, ReportDestination::printerNumber(1), test::testLayout());
        run.setOutputStuckMs(c.pressF10 ? 60000 : 300);
        ASSERT_EQ(run.begin(), PrintStatus::Done);
        FieldValues v;
        v[1] = "last";
        ASSERT_EQ(run.writer().printLine({LineKind::Detail, 2, 1}, v), PrintStatus::Done);
        std::string browse;
        EXPECT_EQ(run.end(browse), PrintStatus::Cancelled) << c.name;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10) << c.name;
        EXPECT_TRUE(platform.waitedForEnd) << c.name;
        EXPECT_EQ(shown, c.box) << c.name;
        EXPECT_NE(textOf("out").find("last"), std::string::npos) << c.name;
        // The command and the sleep it started: the whole group has ended.
        for (const char* process : {"pid", "helper"}) {
            const int pid = std::atoi(textOf(process).c_str());
            ASSERT_GT(pid, 0) << process;
            EXPECT_TRUE(processEnded(pid)) << c.name << " " << process;
        }
    }
    ::alarm(0);
}

// A reader that is slow but keeps reading gets the whole report, and no box
// comes up: the retry box waits for an output that makes no progress.
TEST(ReportWriter, ASlowPrinterThatKeepsReadingIsServed) {
    ::alarm(30);
    test::TempDir dir;
    const std::string fifo = dir.file("printer");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    std::atomic<bool> done = false;
    std::thread printer([&] {
        char chunk[4096];
        while (!done) {
            const ssize_t n = ::read(reader, chunk, sizeof chunk);
            if (n > 0) received.append(chunk, static_cast<size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<size_t>(n));
    });
    StuckPrinter platform;
    platform.routes["LPT1"] = fifo;
    Ui p(platform);
    p.settings.printers[1].portCode = 1;
    p.settings.printModes[2] = {};
    ReportRun run(p, ReportDestination::printerNumber(1), test::testLayout());
    run.setOutputStuckMs(1000);
    ASSERT_EQ(run.begin(), PrintStatus::Done);  // no key in the script: a box would end the test
    FieldValues v;
    v[1] = std::string(70, 'x');
    for (int line = 0; line < 4000; ++line)
        ASSERT_EQ(run.writer().printLine({LineKind::Detail, 2, 1}, v), PrintStatus::Done);
    std::string browse;
    EXPECT_EQ(run.end(browse), PrintStatus::Done);
    done = true;
    printer.join();
    ::close(reader);
    EXPECT_TRUE(platform.waited);  // the pipe was full now and then
    EXPECT_EQ(received.size(), 4000u * 81);
    ::alarm(0);
}

}  // namespace
}  // namespace qlp
