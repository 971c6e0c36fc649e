// --withhold and --withhold-file through the real binary: the exit statuses
// the shell sees, and a register twenty times longer worked in the same
// memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "test_support.h"

namespace qlp {
namespace {

// Runs qlptax in the shell; its status, and the peak memory of the largest
// child so far (kilobytes). ASan keeps freed memory aside unless told not
// to, which would grow with any run.
int runBinary(const std::string& arguments, long* peakKilobytes = nullptr) {
    const std::string line = std::string("ASAN_OPTIONS=quarantine_size_mb=0:${ASAN_OPTIONS:-} '") + QLPTAX_BINARY +
                             "' " + arguments + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(line.c_str());
    if (peakKilobytes) {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        *peakKilobytes = usage.ru_maxrss;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int linesOf(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void writeRegister(const std::string& path, int rows) {
    std::ofstream out(path);
    out << "id,table,wage,period,allowances\n";
    const char* tables[] = {"FD01", "FD02", "AL01", "WI01", "FICA"};
    for (int i = 0; i < rows; ++i)
        out << "E" << i << "," << tables[i % 5] << "," << (i % 5000) << "." << (10 + i % 90) << ",weekly,"
            << (i % 5 == 4 ? "" : std::to_string(i % 4)) << "\n";
}

TEST(WithholdBinary, ARegisterInFlatMemoryAndTheStatusesTheShellSees) {
    test::TempDir dir;
    writeRegister("small.csv", 5000);
    writeRegister("large.csv", 100000);
    long small = 0, large = 0;
    // The small run first: the peak of the children only grows.
    ASSERT_EQ(runBinary("--withhold-file small.csv --output small-results.csv", &small), 0);
    ASSERT_EQ(runBinary("--withhold-file large.csv --output large-results.csv", &large), 0);
    EXPECT_EQ(linesOf("small-results.csv"), 5001);
    EXPECT_EQ(linesOf("large-results.csv"), 100001);
    EXPECT_LT(large - small, 2048) << "peak " << small << " KB for 5,000 rows, " << large << " KB for 100,000";

    // A missing company file is a file that cannot be read: 1; a bad row too.
    EXPECT_EQ(runBinary("--withhold FD01 --wage 500 NONE.DAT"), 1);
    std::ofstream("bad.csv") << "id,table,wage,period\n1,FD01,500,weekly\n2,FD01,5x,weekly\n";
    EXPECT_EQ(runBinary("--withhold-file bad.csv"), 1);
    EXPECT_EQ(linesOf("stdout.txt"), 2);
    EXPECT_EQ(linesOf("stderr.txt"), 2);
    EXPECT_EQ(runBinary("--withhold FD01 --wage 500 --credits 10"), 2);
}

}  // namespace
}  // namespace qlp
