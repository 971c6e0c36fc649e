// The tax updates through the real binary: --year finds the updates beside
// the program, and what it answers is the IRS method worked by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace qlp {
namespace {

std::string cents(int64_t amount) {
    const std::string fraction = std::to_string(amount % 100);
    return std::to_string(amount / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

TEST(TaxUpdatesBinary, APreviousFormW4IsWithheldAsTheYearsPublicationSays) {
    test::TempDir dir;
    // IRS Publication 15-T of each year, Worksheet 1B and the STANDARD
    // schedule for single: 1,000.00 a week is 52,000.00 a year, less two
    // withholding allowances of 4,300.00; the rest falls in the 12 % bracket.
    const struct {
        const char* year;
        int64_t over, base;  // the 12 % bracket's lower bound and amount, cents
    } years[] = {{"2025", 1832500, 119250}, {"2026", 1990000, 124000}};
    for (const auto& y : years) {
        const int64_t annual = 100000 * 52 - 2 * 430000;
        const int64_t tax = y.base + (annual - y.over) * 12 / 100;  // whole cents here
        const int64_t weekly = (tax * 2 + 52) / (2 * 52);           // half a cent up
        const test::BinaryRun r = test::runBinary(
            std::string("--year ") + y.year + " --withhold FD01 --wage 1000 --period weekly --w4 2019 --allowances 2");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Tables of the " + std::string(y.year) + " catalogue"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("2 x EXEMP 4300.00 = 8600.00"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("WITHHELD: " + cents(weekly) + " weekly\n"), std::string::npos) << r.out;
    }
}

TEST(TaxUpdatesBinary, AYearNotInstalledIsAUsageErrorListingTheYears) {
    test::TempDir dir;
    const test::BinaryRun r = test::runBinary("--year 2019 --print-tables");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "qlptax: --year 2019: no tax update of that year is installed (years: 1992 (built in), 2025, 2026)");
    // The update's release is what --check and the diff of the two years see.
    const test::BinaryRun diff = test::runBinary("--diff-years 2025 2026");
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_NE(diff.out.find("FICA BLOCK, SOC SEC LIMIT: 176,100.00 -> 184,500.00\n"), std::string::npos) << diff.out;
}

}  // namespace
}  // namespace qlp
