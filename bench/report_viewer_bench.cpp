// The report viewer's page change on a short and on a long browse file: each
// page is one positioned read of 20 lines, so both take the same time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "widgets/report_viewer.h"
#include "widgets/ui.h"

namespace {

constexpr int kPagesPerRun = 100;

std::string writeBrowseFile(const std::filesystem::path& dir, long lines) {
    const std::filesystem::path path = dir / ("BROWSE" + std::to_string(lines) + ".OUT");
    std::ofstream out(path, std::ios::binary);
    char line[81];
    for (long k = 1; k <= lines; ++k) {
        std::snprintf(line, sizeof line, "%-78.78s\r\n", ("REPORT LINE " + std::to_string(k)).c_str());
        out.write(line, 80);
    }
    return path.string();
}

void BM_ViewerPageChange(benchmark::State& state) {
    char pattern[] = "/tmp/qlptax-viewer-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string file = writeBrowseFile(dir, state.range(0));
    const int pageKeys[] = {qlp::keys::kEnd, qlp::keys::kHome, qlp::keys::kPgDn, qlp::keys::kEnd, qlp::keys::kPgUp};

    qlp::HeadlessPlatform platform;
    qlp::Ui p(platform);
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kPagesPerRun; ++k) platform.key(pageKeys[k % 5]);
        platform.key(qlp::keys::kEsc);
        p.keyboard.stackDepth = 0;
        state.ResumeTiming();
        qlp::viewReport(p, file, "TAX TABLE", false);
    }
    state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kPagesPerRun + 1),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ViewerPageChange)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
