// The report writer on a report the size of the whole built-in catalogue
// (254 pages of the tax table layout, about 17,000 lines of up to 80
// characters) written to a file, against one plain buffered loop writing
// the same bytes; and what the per-line checks cost: the keyboard poll for
// ESC or F10 and the screen report's free-space check.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "platform/headless_platform.h"
#include "printing/report_run.h"
#include "report/report_writer.h"
#include "taxdata/builtin_data.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

constexpr int kPages = 254;
constexpr int kLinesPerPage = 57;  // 7 header lines, 50 brackets

// A headless platform whose key test costs what the terminal's does: a poll
// of an input that has nothing waiting.
class PolledKeyboard : public HeadlessPlatform {
public:
    PolledKeyboard() {
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~PolledKeyboard() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    bool keyWaiting() override {
        pollfd in{fds_[0], POLLIN, 0};
        return ::poll(&in, 1, 0) > 0;
    }

private:
    int fds_[2];
};

ReportLayout taxTableLayout() {
    const BuiltInData& data = BuiltInData::instance();
    ReportLayout layout;
    loadReportLayout(layout, data, data.find("TAX TABLE REPORT:") + 1);
    return layout;
}

class BenchHeader : public PageHeader {
public:
    void printPageHeader(ReportWriter& writer, int) override {
        FieldValues v;
        int count = 0;
        for (int line = 1; line <= 7; ++line) {
            if (line == 3) {
                v[1] = "NET OF FEDERAL";
                v[2] = "  0.00000";
                v[3] = "$";
                count = 3;
            } else if (line == 4) {
                v[1] = v[2] = v[3] = v[4] = "  2,300.00";
                count = 4;
            } else {
                count = 1;
            }
            writer.printLine({LineKind::Header, line, count}, v);
        }
    }
};

// Bracket lines as the tax table report fills them.
std::vector<std::array<std::string, 5>> bracketValues() {
    std::vector<std::array<std::string, 5>> rows;
    for (int k = 1; k <= 50; ++k) {
        const std::string over = "   " + std::to_string(k * 1000) + ".00";
        rows.push_back({over, "   " + std::to_string(k * 1000 + 1000) + ".00", "   " + std::to_string(k * 37) + ".00",
                        "  15.00000", over});
    }
    return rows;
}

// The whole report through the writer.
void writeReport(Ui& p, const ReportDestination& where, int linesPerKeyPoll = 32) {
    static const ReportLayout layout = taxTableLayout();
    static const auto rows = bracketValues();
    ReportRun run(p, where, layout);
    BenchHeader header;
    run.writer().setPageHeader(&header);
    run.setLinesPerKeyPoll(linesPerKeyPoll);
    run.begin();
    FieldValues v;
    for (int page = 0; page < kPages; ++page) {
        run.writer().newPage();
        for (int k = 1; k <= kLinesPerPage - 7; ++k) {
            for (int f = 0; f < 5; ++f)
                v[static_cast<size_t>(f) + 1] = rows[static_cast<size_t>(k) - 1][static_cast<size_t>(f)];
            run.writer().printLineKept({LineKind::Detail, 1, 5}, v, 51 - k);
        }
    }
    std::string browse;
    run.end(browse);
}

void configurePrinter(Ui& p) {
    PrinterSetup& printer = p.settings.printers[1];
    printer.portCode = 1;
    printer.pageLength = 66;
    printer.lastLine = 66;
    p.settings.printModes[2] = {};
}

void BM_ReportToFile(benchmark::State& state) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    configurePrinter(p);
    for (auto _ : state) writeReport(p, ReportDestination::file("TABLES.PRN"));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("TABLES.PRN"));
}
BENCHMARK(BM_ReportToFile)->Unit(benchmark::kMillisecond);

// The same bytes, cut into the same lines, with one buffered write loop.
void BM_BufferedLoopSameBytes(benchmark::State& state) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    configurePrinter(p);
    writeReport(p, ReportDestination::file("TABLES.PRN"));
    std::string all;
    {
        std::FILE* in = std::fopen("TABLES.PRN", "rb");
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) all.append(chunk, n);
        std::fclose(in);
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\n', at);
        const size_t next = end == std::string::npos ? all.size() : end + 1;
        lines.push_back(all.substr(at, next - at));
        at = next;
    }
    for (auto _ : state) {
        std::FILE* out = std::fopen("PLAIN.PRN", "wb");
        for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_BufferedLoopSameBytes)->Unit(benchmark::kMillisecond);

// The keyboard polled after every line, as on the terminal without the
// writer's limit, and with it (after every 32 lines).
void BM_ReportToFilePollingEveryLine(benchmark::State& state) {
    BenchDir dir;
    PolledKeyboard platform;
    Ui p(platform);
    configurePrinter(p);
    for (auto _ : state) writeReport(p, ReportDestination::file("TABLES.PRN"), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ReportToFilePollingEveryLine)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// The screen report file with the free-space check asking the file system
// (statvfs of the data drive), and with a fixed answer that costs nothing.
void BM_ScreenReport(benchmark::State& state) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    if (state.range(0) == 0) platform.setDiskFree(1e12);
    for (auto _ : state) writeReport(p, ReportDestination::screen());
}
BENCHMARK(BM_ScreenReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One free-space question to the file system, for scale.
void BM_FreeSpaceQuestion(benchmark::State& state) {
    HeadlessPlatform platform;
    for (auto _ : state) benchmark::DoNotOptimize(platform.diskFreeBytes(0));
}
BENCHMARK(BM_FreeSpaceQuestion);

}  // namespace
}  // namespace qlp
