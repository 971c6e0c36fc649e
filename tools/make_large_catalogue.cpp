// Writes a catalogue with the built-in state and local tables copied N
// times (the catalogues the benchmarks and tools/measure-catalogue-speed
// use): make-large-catalogue BUILTIN.DAT N > LARGE.DAT
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "../bench/large_catalogue.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1) {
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
    std::cout << qlp::bench::largeCatalogue(text.str(), std::atoi(argv[2]));
    return std::cout.flush() ? 0 : 1;
}
