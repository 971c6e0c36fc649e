// Writes a catalogue with the built-in state and local tables copied N
// times (the catalogues the benchmarks and tools/measure-catalogue-speed
// use): make-large-catalogue BUILTIN.DAT N > LARGE.DAT
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "../bench/large_catalogue.h"

int main(int argc, char** argv) {
    int copies = 0;
    const std::string_view count = argc == 3 ? argv[2] : "";
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), copies);
    if (argc != 3 || error != std::errc() || end != count.data() + count.size() || copies < 1) {
        std::cerr << "usage: make-large-catalogue BUILTIN.DAT COPIES\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "make-large-catalogue: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::cout << qlp::bench::largeCatalogue(text.str(), copies);
    return std::cout.flush() ? 0 : 1;
}
