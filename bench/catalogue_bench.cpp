#include <benchmark/benchmark.h>

#include "platform/headless_platform.h"
#include "taxdata/catalogue.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace {

void buildList(benchmark::State& state, qlp::TaxFileVersion version) {
    qlp::HeadlessPlatform platform;
    qlp::Ui p(platform);
    p.taxSet.version = version;
    for (auto _ : state) {
        qlp::buildCatalogueList(p);
        benchmark::DoNotOptimize(p.catalogue.list.data());
    }
    state.counters["entries"] = static_cast<double>(p.catalogue.list.size());
}

void BM_BuildCatalogueListV26(benchmark::State& state) { buildList(state, qlp::TaxFileVersion::V26); }
void BM_BuildCatalogueListV25(benchmark::State& state) { buildList(state, qlp::TaxFileVersion::V25); }

}  // namespace

BENCHMARK(BM_BuildCatalogueListV26)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCatalogueListV25)->Unit(benchmark::kMicrosecond);
