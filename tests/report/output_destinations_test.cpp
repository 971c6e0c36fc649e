#include "report/output_destinations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "report/report_writer_fixture.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::crlf;
using test::WriterRig;

std::string boxLines(const TextScreen& s) {
    return trimBlanks(test::rowText(s, 12, 11, 69)) + " / " + trimBlanks(test::rowText(s, 13, 11, 69));
}

TEST(OutputDestinations, DestinationsDevicesAndPaperTypes) {
    test::ProgramRig rig;
    rig.p.settings.printers[2].portCode = 8;
    PrintJob job = selectDestination(rig.p.settings, ReportDestination::printerNumber(2));
    EXPECT_EQ(job.destination, Destination::Printer2);
    EXPECT_EQ(job.deviceName, "LP43:");
    job = selectDestination(rig.p.settings, ReportDestination::screen());
    EXPECT_EQ(job.destination, Destination::Screen);
    EXPECT_EQ(job.deviceName, "REPORT.OUT");
    job = selectDestination(rig.p.settings, ReportDestination::file("  TABLES.TXT "));
    EXPECT_EQ(job.destination, Destination::File);
    EXPECT_EQ(printerNumberOf(job.destination), 1);
    EXPECT_EQ(job.deviceName, "TABLES.TXT");

    for (const char* device : {"LPT1:", "COM3:", "SCRN:", "ABCD:"}) EXPECT_TRUE(isDeviceName(device)) << device;
    for (const char* file : {"REPORT.OUT", "A:X.PRN", "LPT1", "C:\\LPT1:"}) EXPECT_FALSE(isDeviceName(file)) << file;
    EXPECT_EQ(paperTypeNumber("D"), 1);
    EXPECT_EQ(paperTypeNumber("L"), 2);
    EXPECT_EQ(paperTypeNumber("S"), 3);
    EXPECT_EQ(paperTypeNumber(""), 0);
    EXPECT_EQ(paperTypeNumber("d"), 0);
}

TEST(OutputDestinations, PrinterErrorTexts) {
    const std::pair<int, const char*> texts[] = {
        {24, "Printer is off-line or out of paper."},
        {25, "Printer error 25 - Printer not ready."},
        {27, "Printer is off-line or out of paper."},
        {57, "Printer error 57 - Printer not ready."},
        {68, "Printer error 68 - Device unavailable."},
        {61, "General printer error # 61."},
        {71, "General printer error # 71."},
    };
    for (auto [number, text] : texts) EXPECT_EQ(printerErrorText(number), text) << number;
}

TEST(OutputDestinations, PrinterSettingsOfThePrintMode) {
    test::ProgramRig rig;
    PrinterSetup& printer = rig.p.settings.printers[2];
    printer.pageEjectText = "CNT";
    printer.lineEndText = " \r ";
    printer.pageLength = 72;
    printer.lastLine = 64;
    rig.p.settings.printModes[1].leftMargin = 5;
    rig.p.settings.printModes[2].leftMargin = -3;
    PrintJob job;
    job.destination = Destination::Printer2;
    job.printMode = 1;
    applyPrinterSettings(rig.p.settings, job);
    EXPECT_EQ(job.leftMargin, "     ");
    EXPECT_EQ(job.lineEnd, "\r");
    EXPECT_EQ(job.pageEject, "COUNT");
    EXPECT_EQ(job.pageLength, 72);
    EXPECT_EQ(job.lastLine, 64);
    job.printMode = 2;
    printer.pageEjectText = "";
    applyPrinterSettings(rig.p.settings, job);
    EXPECT_EQ(job.leftMargin, "");
    EXPECT_EQ(job.pageEject, "\f");
}

TEST(OutputDestinations, PrinterNotSetUpPrintsOnLpt1) {
    WriterRig rig;
    rig.p.settings.printers[2].portCode = -1;
    rig.p.settings.printModes[2] = {};
    std::string shown;
    rig.boxKey(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
    rig.run(ReportDestination::printerNumber(2), {1});
    EXPECT_EQ(shown, "Printer number 2 not set up. / Using default of LPT1:");
    EXPECT_EQ(rig.job().destination, Destination::Printer1);
    EXPECT_EQ(rig.device("LPT1:"), crlf({"PAGE 1   ", "----", "L1    |x   "}));
}

TEST(OutputDestinations, FailedOpenIsRetriedOrCancelledWithNothingWritten) {
    // ENTER tries again: the printer came on line in the meantime.
    WriterRig retried;
    retried.p.settings.printers[1].setupText = "INIT";
    retried.platform.deviceOpenError["LPT1:"] = dos::kDeviceUnavailable;
    std::string shown;
    retried.boxKey(keys::kEnter, [&](const TextScreen& s) {
        shown = boxLines(s);
        retried.platform.deviceOpenError.clear();
    });
    EXPECT_EQ(retried.begin(ReportDestination::printerNumber(1)), PrintStatus::Done);
    EXPECT_EQ(shown, "Printer error 68 - Device unavailable. / Please correct the problem and press ENTER.");
    EXPECT_EQ(retried.device("LPT1:"), "INITM2");

    // ESC gives up: the run is cancelled, nothing is sent anywhere and the
    // program goes on.
    WriterRig device;
    device.p.settings.printers[1].setupText = "INIT";
    device.platform.deviceOpenError["LPT1:"] = dos::kDeviceTimeout;
    device.boxKey(keys::kEnter);
    device.boxKey(keys::kEsc);
    device.run(ReportDestination::printerNumber(1), {2});
    EXPECT_EQ(device.lastStatus, PrintStatus::Cancelled);
    EXPECT_EQ(device.report->openStatus(), dos::kDeviceTimeout);
    EXPECT_TRUE(device.platform.deviceOutput.empty());
    EXPECT_EQ(device.platform.pendingKeys(), 0u);

    WriterRig file;
    shown.clear();
    file.boxKey(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
    file.run(ReportDestination::file("NODIR\\OUT.PRN"), {2});
    EXPECT_EQ(file.lastStatus, PrintStatus::Cancelled);
    EXPECT_EQ(shown, "*ERROR* File Not Found - NODIR\\OUT.PRN / Please correct the problem and press ENTER.");
    EXPECT_FALSE(test::pathExists(file.dir.file("NODIR")));
}

TEST(OutputDestinations, ScreenReportReplacesTheEarlierFileAndPortZeroWritesIt) {
    WriterRig rig;
    test::writeFile(rig.dir.file("REPORT.OUT"), std::string(5000, 'x'));
    rig.run(ReportDestination::screen(), {1});
    EXPECT_EQ(rig.file("REPORT.OUT").size(), 4u * 81);

    // A printer on port 0 writes the same file, with the printer's settings.
    rig.p.settings.printers[1].portCode = 0;
    rig.p.settings.printModes[2] = {};
    rig.run(ReportDestination::printerNumber(1), {1});
    EXPECT_EQ(rig.file("REPORT.OUT"), crlf({"PAGE 1   ", "----", "L1    |x   "}));
}

bool noTemporaryLeft(const WriterRig& rig) {
    const std::vector<std::string> names = test::entriesOf(rig.dir.path());
    return std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.find(".new") != n.npos; });
}

// A report to a file goes into a new file beside it, renamed over the old
// one once complete: a report cancelled or failed on the way leaves the old
// file as it was, and a complete one replaces it whole.
TEST(OutputDestinations, AReportFileIsReplacedOnlyWhenComplete) {
    WriterRig reference;
    reference.run(ReportDestination::file("NEW.PRN"), {3, 3});
    const std::string complete = reference.file("NEW.PRN");
    ASSERT_GT(complete.size(), 20u);

    struct Case {
        const char* name;
        int failingWrite;  // 0: the user cancels with F10 instead
    };
    for (const Case c : {Case{"cancelled", 0}, Case{"failed", 1}}) {
        WriterRig rig;
        test::writeFile(rig.dir.file("OUT.PRN"), "OLD REPORT");
        if (c.failingWrite) {
            rig.p.files().failOperation(c.failingWrite, dos::kDiskFull);
            rig.boxKey(keys::kEsc);  // the retry box: give up
        } else {
            rig.platform.quietPolls(3).key(keys::kF10).key(keys::kEsc);
        }
        rig.run(ReportDestination::file("OUT.PRN"), {3, 3});
        EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled) << c.name;
        EXPECT_EQ(rig.file("OUT.PRN"), "OLD REPORT") << c.name;
        EXPECT_TRUE(noTemporaryLeft(rig)) << c.name;
        EXPECT_EQ(rig.platform.pendingKeys(), 0u) << c.name;
    }
    WriterRig rig;
    test::writeFile(rig.dir.file("OUT.PRN"), std::string(100000, 'x'));
    rig.run(ReportDestination::file("OUT.PRN"), {3, 3});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Done);
    EXPECT_EQ(rig.file("OUT.PRN"), complete);
    EXPECT_TRUE(noTemporaryLeft(rig));
}

// REPORT.OUT is named by the program: a link planted there is refused with
// the reason, and the file it leads to stays as it was.
TEST(OutputDestinations, TheScreenReportIsNeverWrittenThroughALink) {
    WriterRig rig;
    test::writeFile(rig.dir.file("victim.txt"), "VICTIM");
    ASSERT_EQ(::symlink("victim.txt", rig.dir.file("REPORT.OUT").c_str()), 0);
    std::string shown;
    rig.boxKey(keys::kEsc, [&](const TextScreen& s) { shown = boxLines(s); });
    rig.run(ReportDestination::screen(), {2});
    EXPECT_EQ(rig.lastStatus, PrintStatus::Cancelled);
    EXPECT_EQ(shown,
              "REPORT.OUT is a link; the report is not written to it. / Please correct the problem and "
              "press ENTER.");
    EXPECT_EQ(rig.file("victim.txt"), "VICTIM");
    EXPECT_TRUE(noTemporaryLeft(rig));
}

int killRounds() {
    const char* text = std::getenv("QLPTAX_KILL_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 200;
}

// A process printing to a file, killed at random moments: the file is
// always the old one or the complete report.
TEST(OutputDestinations, AKilledPrintLeavesTheOldFileOrTheWholeReport) {
    const std::vector<int> pages(8, 8);
    WriterRig rig;
    rig.run(ReportDestination::file("NEW.PRN"), pages);
    const std::string complete = rig.file("NEW.PRN");
    const std::string old = "OLD REPORT\r\n";
    test::writeFile(rig.dir.file("OUT.PRN"), old);

    const auto start = std::chrono::steady_clock::now();
    rig.run(ReportDestination::file("ONE.PRN"), pages);
    const auto onePrint =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::mt19937 random(4242);
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(3 * onePrint, 500));
    int seen[2] = {0, 0};
    for (int round = 0, rounds = killRounds(); round < rounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) rig.run(ReportDestination::file("OUT.PRN"), pages);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = rig.file("OUT.PRN");
        ASSERT_TRUE(now == old || now == complete) << "round " << round << ": a torn file of " << now.size();
        ++seen[now == complete ? 1 : 0];
        if (now == complete) test::writeFile(rig.dir.file("OUT.PRN"), old);
    }
    std::printf("print kills: %d old, %d complete\n", seen[0], seen[1]);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace qlp
