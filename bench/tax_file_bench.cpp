// Read and write of a full 26-slot PRTAX.DAT: the pure encode and decode, the
// Program-level reader and safe writer on a real file, and the plain
// in-place write the safe write replaces, for the cost of the safety.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "files/company_tax_file.h"
#include "platform/headless_platform.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

TaxTableSet fullSet(TaxFileVersion version) {
    TaxTableSet set;
    set.version = version;
    set.tableCount = kSlotCount;
    set.ficaRate1 = set.ficaRate2 = 7650;
    set.ficaLimit = 5550000;
    const int brackets = version == TaxFileVersion::V26 ? kMaxBrackets : kLegacyBrackets;
    for (int n = 1; n <= kSlotCount; ++n) {
        TaxTable& t = set.slots[n];
        t.name = "WI0" + std::to_string(n % 10) + "0192: WITHHOLDING TABLE " + std::to_string(n);
        t.wageBasis = version == TaxFileVersion::V26 ? "1" : "N";
        t.standardDeduction = 100000 + n;
        for (int k = 1; k <= brackets; ++k)
            t.brackets[k] = {k == brackets ? kNoUpperBound : 100000 * k, 500 * k, 15000 * k};
    }
    return set;
}

void BM_DecodeV26(benchmark::State& state) {
    const auto bytes = encodeTaxFileV26(fullSet(TaxFileVersion::V26), {});
    for (auto _ : state) {
        TaxTableSet set;
        benchmark::DoNotOptimize(decodeTaxFileV26(bytes, set));
        benchmark::DoNotOptimize(set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeV26);

void BM_EncodeV26(benchmark::State& state) {
    const TaxTableSet set = fullSet(TaxFileVersion::V26);
    const auto old = encodeTaxFileV26(set, {});
    for (auto _ : state) benchmark::DoNotOptimize(encodeTaxFileV26(set, old));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * old.size()));
}
BENCHMARK(BM_EncodeV26);

void readFile(benchmark::State& state, TaxFileVersion version) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet = fullSet(version);
    if (writeCompanyTaxFile(p).error != 0) state.SkipWithError("write failed");
    for (auto _ : state) benchmark::DoNotOptimize(openCompanyTaxFile(p));
}

void writeFile(benchmark::State& state, TaxFileVersion version) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet = fullSet(version);
    for (auto _ : state)
        if (writeCompanyTaxFile(p).error != 0) state.SkipWithError("write failed");
}

void BM_ReadTaxFileV26(benchmark::State& state) { readFile(state, TaxFileVersion::V26); }
void BM_ReadTaxFileV25(benchmark::State& state) { readFile(state, TaxFileVersion::V25); }
void BM_WriteTaxFileV26(benchmark::State& state) { writeFile(state, TaxFileVersion::V26); }
void BM_WriteTaxFileV25(benchmark::State& state) { writeFile(state, TaxFileVersion::V25); }
BENCHMARK(BM_ReadTaxFileV26);
BENCHMARK(BM_ReadTaxFileV25);
BENCHMARK(BM_WriteTaxFileV26)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTaxFileV25)->Unit(benchmark::kMicrosecond);

// The write in place over the existing file: open, write, close; with and
// without a flush to the disk (the safe write always flushes).
void BM_InPlaceWriteV26(benchmark::State& state) {
    BenchDir dir;
    const bool flush = state.range(0) != 0;
    const auto bytes = encodeTaxFileV26(fullSet(TaxFileVersion::V26), {});
    for (auto _ : state) {
        const int fd = ::open("PRTAX.DAT", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
            (flush && ::fsync(fd) != 0))
            state.SkipWithError("write failed");
        ::close(fd);
    }
}
BENCHMARK(BM_InPlaceWriteV26)->Arg(0)->Arg(1)->ArgName("flush")->Unit(benchmark::kMicrosecond);

// The safe write over a file that carries a tail past its records (bytes of
// other programs the write keeps): MiB of data, or of a hole when negative.
void BM_WriteOverATailV26(benchmark::State& state) {
    BenchDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet = fullSet(TaxFileVersion::V26);
    if (writeCompanyTaxFile(p).error != 0) state.SkipWithError("write failed");
    const int64_t mebibytes = state.range(0);
    const int fd = ::open("PRTAX.DAT", O_WRONLY | O_CLOEXEC);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const std::vector<uint8_t> data(1 << 20, 0x5A);
    for (int64_t i = 0; i < mebibytes; ++i)
        if (::pwrite(fd, data.data(), data.size(), end + static_cast<off_t>(i << 20)) !=
            static_cast<ssize_t>(data.size()))
            state.SkipWithError("tail failed");
    if (mebibytes < 0 && ::ftruncate(fd, end + (-mebibytes << 20)) != 0) state.SkipWithError("hole failed");
    ::close(fd);
    for (auto _ : state)
        if (writeCompanyTaxFile(p).error != 0) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteOverATailV26)->Arg(0)->Arg(1)->Arg(15)->Arg(-15)->ArgName("tailMiB")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qlp
