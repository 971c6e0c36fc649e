// Start-up costs: the whole program from start to the session screen on the
// headless platform, the first use of the built-in data as start-up makes
// it, and for comparison the run-time parse of data/builtin.dat that the
// build step now does.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "shell/main_flow.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "widgets/ui.h"

extern char** environ;

namespace qlp {
namespace {

// The demo installation in a temporary directory that is the current one
// while it lives.
class DemoInstallation {
public:
    DemoInstallation() {
        char pattern[] = "/tmp/qlptax-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::string tool = QLPTAX_DEMO_TOOL;
        std::string dir = path_ + "/demo";
        char* argv[] = {tool.data(), dir.data(), nullptr};
        pid_t pid = -1;
        int status = -1;
        ok_ = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0 && ::waitpid(pid, &status, 0) == pid &&
              WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ok_) std::filesystem::current_path(dir);
    }
    ~DemoInstallation() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    bool ok() const { return ok_; }

private:
    std::string path_;
    std::filesystem::path previous_;
    bool ok_ = false;
};

// Start-up, the company list, ENTER on the first company (its PRTAX.DAT
// read and the catalogue list built), the session screen drawn, ESC.
void BM_StartupToSessionScreen(benchmark::State& state) {
    DemoInstallation demo;
    if (!demo.ok()) state.SkipWithError("the demo installation could not be written");
    for (auto _ : state) {
        HeadlessPlatform platform;
        platform.key(keys::kEnter).key(keys::kEsc);
        Ui p(platform);
        p.commandTail = "/NOPIC";
        const ProgramExit end = runProgram(p);
        if (p.catalogue.list.empty() || end.status != 0) state.SkipWithError("the session did not open");
        benchmark::DoNotOptimize(p.catalogue.list.data());
    }
}
BENCHMARK(BM_StartupToSessionScreen)->Unit(benchmark::kMicrosecond);

// What start-up and the first company take from the built-in data: the
// release identification, the FICA block and a federal table.
void BM_BuiltInDataFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        TaxState tax;
        DataCursor release(BuiltInData::instance(), 0);
        benchmark::DoNotOptimize(release.readText());
        benchmark::DoNotOptimize(release.readText());
        loadBuiltInFica(tax);
        installBuiltInTable(tax, 1, federalTable(tax, 1));
        benchmark::DoNotOptimize(tax.taxSet.slots[1].name.data());
    }
}
BENCHMARK(BM_BuiltInDataFirstUse)->Unit(benchmark::kMicrosecond);

// The run-time form of the same data: parsing the text and working out the
// catalogue index, as every start did before the data was compiled in.
void BM_BuiltInDataParseAtRunTime(benchmark::State& state) {
    std::ifstream in(QLPTAX_SOURCE_DIR "/data/builtin.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (auto _ : state) {
        const BuiltInData data = BuiltInData::parse(source);
        const CatalogueIndexBuilder index(data);
        benchmark::DoNotOptimize(index.index().entriesV26.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_BuiltInDataParseAtRunTime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qlp
