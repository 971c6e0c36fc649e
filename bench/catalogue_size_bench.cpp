// The table commands' work at catalogues 1, 10 and 100 times the built-in
// one (its state and local tables copied; bench/large_catalogue.h): reading
// a catalogue file, each export, the tax table report and --check of the
// catalogue. Bytes per second count the catalogue read, or the output made.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench_dir.h"
#include "commands/catalogue_diff.h"
#include "commands/check_command.h"
#include "commands/print_tables.h"
#include "commands/table_export.h"
#include "large_catalogue.h"
#include "platform/dos_files.h"
#include "taxdata/catalogue_file.h"

namespace {

const std::string& catalogueText(int copies) {
    static std::map<int, std::string> texts;
    auto [at, made] = texts.try_emplace(copies);
    if (made) {
        std::ifstream in(std::string(QLPTAX_SOURCE_DIR) + "/data/builtin.dat", std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        at->second = qlp::bench::largeCatalogue(data.str(), copies);
    }
    return at->second;
}

// An output that counts what it is given and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) ++count;
        return c;
    }
};

void BM_LoadCatalogue(benchmark::State& state) {
    const qlp::BenchDir dir;
    const std::string& text = catalogueText(static_cast<int>(state.range(0)));
    std::ofstream("LARGE.DAT", std::ios::binary) << text;
    qlp::DosFileSystem files;
    for (auto _ : state) {
        std::string reason;
        const std::unique_ptr<qlp::CatalogueFile> file = qlp::readCatalogueFile(files, "LARGE.DAT", reason);
        if (!file) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(file.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <typename Write>
void outputOf(benchmark::State& state, Write write) {
    const qlp::CatalogueFile file(catalogueText(static_cast<int>(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        CountingBuffer counted;
        std::ostream out(&counted);
        write(out, file.source());
        bytes = counted.count;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ExportJson(benchmark::State& state) {
    outputOf(state, [](std::ostream& out, qlp::CatalogueSource c) {
        qlp::writeBuiltInExport(out, qlp::ExportFormat::Json, c);
    });
}
void BM_ExportCsv(benchmark::State& state) {
    outputOf(state, [](std::ostream& out, qlp::CatalogueSource c) {
        qlp::writeBuiltInExport(out, qlp::ExportFormat::Csv, c);
    });
}
void BM_ExportCatalogue(benchmark::State& state) {
    outputOf(state, [](std::ostream& out, qlp::CatalogueSource c) {
        qlp::writeBuiltInExport(out, qlp::ExportFormat::Catalogue, c);
    });
}
void BM_PrintTables(benchmark::State& state) {
    const qlp::BenchDir dir;
    outputOf(state, [](std::ostream& out, qlp::CatalogueSource c) {
        std::ostringstream err;
        qlp::printTablesCommand(qlp::PrintTablesRequest{}, "", c, out, err);
    });
}

// --check of the catalogue file: read, indexed and checked.
void BM_CheckCatalogue(benchmark::State& state) {
    const qlp::BenchDir dir;
    const std::string& text = catalogueText(static_cast<int>(state.range(0)));
    std::ofstream("LARGE.DAT", std::ios::binary) << text;
    for (auto _ : state) {
        CountingBuffer counted;
        std::ostream out(&counted);
        std::ostringstream err;
        benchmark::DoNotOptimize(qlp::runCheck({.file = "LARGE.DAT"}, out, err, qlp::builtInCatalogue()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// --diff of two catalogues, both read before: the built-in one against the
// large one (its copies only in the second), and the large one against
// itself (every pair of tables read and compared, nothing to write).
void diffOf(benchmark::State& state, const qlp::CatalogueFile& first, const qlp::CatalogueFile& second) {
    size_t bytes = 0;
    for (auto _ : state) {
        CountingBuffer counted;
        std::ostream out(&counted);
        {
            qlp::OutputSink sink(out);
            qlp::DiffLines lines(sink, "--- a\n+++ b\n");
            qlp::diffCatalogues(lines, first.source(), second.source(), "the first file", "the second file");
        }
        bytes = counted.count;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_DiffCatalogues(benchmark::State& state) {
    const qlp::CatalogueFile first(catalogueText(1));
    const qlp::CatalogueFile second(catalogueText(static_cast<int>(state.range(0))));
    diffOf(state, first, second);
}
void BM_DiffCatalogueWithItself(benchmark::State& state) {
    // Read twice, as --diff of one file with itself reads it.
    const qlp::CatalogueFile first(catalogueText(static_cast<int>(state.range(0))));
    const qlp::CatalogueFile second(catalogueText(static_cast<int>(state.range(0))));
    diffOf(state, first, second);
}

}  // namespace

BENCHMARK(BM_LoadCatalogue)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportJson)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCatalogue)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTables)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckCatalogue)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffCatalogues)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffCatalogueWithItself)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
