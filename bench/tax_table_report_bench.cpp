// The whole tax table report (every built-in state and local table, to a
// file through the report writer) against writing the same bytes with one
// buffered loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_dir.h"
#include "platform/headless_platform.h"
#include "printing/print_options.h"
#include "printing/tax_table_print.h"
#include "report/tax_table_report.h"
#include "taxdata/catalogue.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

PrintSelections allTablesToFile() {
    PrintSelections s;
    s.destination = 1;
    s.toFile = true;
    s.deviceName = "TABLES.PRN";
    return s;
}

void BM_TaxTableReportAllTablesToFile(benchmark::State& state) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    fillCatalogueList(p);
    for (auto _ : state) benchmark::DoNotOptimize(printTaxTableReport(p, allTablesToFile()).tablesPrinted);
}
BENCHMARK(BM_TaxTableReportAllTablesToFile)->Unit(benchmark::kMillisecond);

void BM_SameBytesOneBufferedLoop(benchmark::State& state) {
    BenchDir dir;
    std::string bytes;
    {
        HeadlessPlatform platform;
        Ui p(platform);
        printTaxTableReport(p, allTablesToFile());
        std::ifstream in("TABLES.PRN", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (auto _ : state) {
        std::FILE* out = std::fopen("PLAIN.PRN", "wb");
        // Line by line, as the report writes them.
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
            std::fwrite(bytes.data() + at, 1, end - at, out);
            at = end;
        }
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SameBytesOneBufferedLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qlp
