#include "report/output_destinations.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qlp
