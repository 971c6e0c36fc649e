// print-sample: prints a sample report through the program's report writer,
// in the terminal, with the printers of the COMMON.DAT in the current
// directory; for trying a printer's settings and devices, and for the
// end-to-end tests of the report writer.
//
//   print-sample [--device NAME=TARGET]... [--pause MS] DESTINATION [PAGES]
//
// DESTINATION is SCREEN (the screen report file REPORT.OUT), 1 or 2 (that
// printer of the company), or a file name. Each of the PAGES pages (3 unless
// given) has a two-line header and 40 numbered lines; --pause waits MS
// milliseconds after each page, as a slow printer would. F10 or ESC cancels.
// The exit status is 0 when the report was printed, 3 when it was cancelled,
// 4 when the disk filled up, 1 when the terminal or COMMON.DAT cannot be
// used, 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/program_exit.h"
#include "platform/host_options.h"
#include "platform/terminal_platform.h"
#include "printing/report_run.h"
#include "report/report_writer.h"
#include "screen/console.h"
#include "shell/startup.h"
#include "widgets/ui.h"

namespace {

constexpr int kLinesPerPage = 40;

class SampleHeader : public qlp::PageHeader {
public:
    void printPageHeader(qlp::ReportWriter& writer, int pageNumber) override {
        qlp::FieldValues v;
        v[1] = std::to_string(pageNumber);
        writer.printLine({qlp::LineKind::Header, 1, 1}, v);
        writer.printLine({qlp::LineKind::Header, 2, 1}, v);
    }
};

qlp::ReportLayout sampleLayout() {
    qlp::ReportLayout layout;
    layout.headerLines = {"SAMPLE REPORT                                                      PAGE \\   \\",
                          "------------------------------------------------------------------------------"};
    layout.detailLines = {"  LINE \\     \\  \\                                                           \\"};
    return layout;
}

int usage() {
    std::fputs("usage: print-sample [--device NAME=TARGET]... [--pause MS] SCREEN|1|2|FILE [PAGES]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    int pauseMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--pause" && i + 1 < argc) {
            pauseMs = std::atoi(argv[++i]);  // NOLINT(cert-err34-c): a tool for tests; a bad number is no pause
        } else {
            arguments.push_back(word);
        }
    }
    const qlp::HostOptions options = qlp::parseHostOptions(arguments);
    std::vector<std::string> words;
    std::istringstream tail(options.dosTail);
    for (std::string word; tail >> word;) words.push_back(word);
    if (!options.error.empty() || words.empty() || words.size() > 2) return usage();
    const int pages =
        words.size() == 2 ? std::atoi(words[1].c_str()) : 3;  // NOLINT(cert-err34-c): a bad number prints nothing
    qlp::ReportDestination where = qlp::ReportDestination::file(words[0]);
    if (words[0] == "SCREEN") where = qlp::ReportDestination::screen();
    if (words[0] == "1" || words[0] == "2") where = qlp::ReportDestination::printerNumber(words[0][0] - '0');

    qlp::PrintStatus status = qlp::PrintStatus::Done;
    const qlp::ProgramExit* ended = nullptr;
    qlp::ProgramExit exit;
    try {
        qlp::TerminalPlatform::Options terminalOptions;
        terminalOptions.devices = options.devices;
        qlp::TerminalPlatform platform(terminalOptions);
        for (const auto& [letter, dir] : options.drives) platform.files().mapDrive(letter, dir);
        qlp::Ui p(platform);
        try {
            qlp::initialise(p);
            qlp::applyCurrentColours(p.console);
            qlp::clearScreen(p.console);
            const qlp::ReportLayout layout = sampleLayout();
            qlp::ReportRun run(p, where, layout);
            SampleHeader header;
            run.writer().setPageHeader(&header);
            status = run.begin();
            int number = 0;
            for (int page = 0; page < pages && status != qlp::PrintStatus::Cancelled; ++page) {
                status = run.writer().newPage();
                for (int k = 0; k < kLinesPerPage; ++k) {
                    qlp::FieldValues v;
                    v[1] = std::to_string(++number);
                    v[2] = "of the sample report";
                    status = run.writer().printLineKept({qlp::LineKind::Detail, 1, 2}, v, 1);
                }
                if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            std::string browseFile;
            status = run.end(browseFile);
        } catch (const qlp::ProgramExit& stop) {
            exit = stop;
            ended = &exit;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "print-sample: %s\n", error.what());
        return 1;
    }
    // COMMON.DAT could not be used; the terminal has been given back.
    if (ended != nullptr) {
        for (const std::string& line : ended->lines) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    switch (status) {
    case qlp::PrintStatus::Done: std::puts("print-sample: printed"); return 0;
    case qlp::PrintStatus::Cancelled: std::puts("print-sample: cancelled"); return 3;
    case qlp::PrintStatus::OutOfSpace: std::puts("print-sample: out of disk space"); return 4;
    }
    return 0;
}
