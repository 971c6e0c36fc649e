// --check of a large catalogue against reading it: the built-in catalogue
// with its state and local tables copied 100 times (each copy's codes with
// a year of its own), read and indexed, and then checked.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "taxdata/catalogue_file.h"
#include "taxdata/table_check.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A line that opens a table: "\"AZ010492H: ...".
bool opensTable(const std::string& line) {
    if (line.size() < 11 || line[0] != '"' || !isUpper(line[1]) || !isUpper(line[2])) return false;
    for (size_t i = 3; i < 9; ++i)
        if (!isDigit(line[i])) return false;
    return line[9] == ':' || (line[9] == 'H' && line[10] == ':');
}

// The table lines of a copy: its codes' year is the copy's number, and a
// table of no date ("0000") takes January of that year in every copy but
// the first, so that each code is given once.
std::string copyOf(const std::string& block, int copy) {
    std::istringstream lines(block);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (opensTable(line)) {
            if (line.compare(5, 4, "0000") != 0) {
                line[7] = static_cast<char>('0' + copy / 10);
                line[8] = static_cast<char>('0' + copy % 10);
            } else if (copy > 0) {
                line.replace(5, 4, "01" + std::to_string(copy / 10) + std::to_string(copy % 10));
            }
        }
        out += line + '\n';
    }
    return out;
}

const std::string& largeCatalogue() {
    static const std::string text = [] {
        std::ifstream in(std::string(QLPTAX_SOURCE_DIR) + "/data/builtin.dat", std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        const std::string builtIn = data.str();
        const size_t start = builtIn.find("# State and local tables in storage order.");
        const size_t end = builtIn.find("\"END:\"");
        const std::string block = builtIn.substr(start, end - start);
        std::string large = builtIn.substr(0, start);
        for (int copy = 0; copy < 100; ++copy) large += copyOf(block, copy);
        return large + builtIn.substr(end);
    }();
    return text;
}

void BM_ReadLargeCatalogue(benchmark::State& state) {
    const std::string& text = largeCatalogue();
    for (auto _ : state) {
        const qlp::CatalogueFile file(text);
        benchmark::DoNotOptimize(file.source().index);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_CheckLargeCatalogue(benchmark::State& state) {
    const std::string& text = largeCatalogue();
    size_t findings = 0;
    for (auto _ : state) {
        const qlp::CatalogueFile file(text);
        findings = qlp::checkCatalogue(file.source(), qlp::notCumulativeKeys(*file.source().data)).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

BENCHMARK(BM_ReadLargeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckLargeCatalogue)->Unit(benchmark::kMillisecond);
