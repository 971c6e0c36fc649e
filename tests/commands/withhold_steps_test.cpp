// --withhold prints every step with the figures it was computed from: over a
// grid of the catalogue's tables (every wage basis), wages and periods, each
// printed step redone from the printed figures gives the printed result, and
// a higher wage never withholds less.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/table_fixtures.h"
#include "commands/withhold_steps_check.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;

int64_t withheldCents(const CommandRun& r) {
    const size_t at = r.out.rfind("WITHHELD: ");
    if (at == std::string::npos) return -1;
    const std::string text = r.out.substr(at + 10, r.out.find(' ', at + 10) - at - 10);
    const size_t point = text.find('.');
    return std::stoll(text.substr(0, point)) * 100 + std::stoll(text.substr(point + 1));
}

TEST(WithholdSteps, EveryPrintedStepAddsUpOverAGrid) {
    // Gross (FD01, FD02, CT01, WI01), net of federal (AL01), the federal
    // amount (AZ01), net of FICA with a limit (MA01), net of federal with a
    // limit and a credit (OR01), a share of federal (UT01), the FICA block.
    const std::vector<std::string> tables = {"FD01", "FD02", "CT01", "WI01", "AL01",
                                             "AZ01", "MA01", "OR01", "UT01", "FICA"};
    const std::vector<std::string> wages = {"0", "0.01", "99.99", "500", "1083.33", "4166.67", "12345.67", "999999.99"};
    const std::vector<std::string> periods = {"daily",   "weekly",    "biweekly", "semimonthly",
                                              "monthly", "quarterly", "annual"};
    for (const std::string& table : tables) {
        for (const std::string& period : periods) {
            int64_t before = -1;
            for (const std::string& wage : wages) {
                std::vector<std::string> arguments = {"--withhold", table, "--wage", wage, "--period", period};
                if (table != "FICA") arguments.insert(arguments.end(), {"--allowances", "2"});
                const CommandRun r = test::runCommand(arguments);
                SCOPED_TRACE(table + " " + wage + " " + period);
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
                const int64_t cents = withheldCents(r);
                EXPECT_GE(cents, before) << r.out;
                before = cents;
            }
        }
    }
}

TEST(WithholdSteps, TheCheckFindsAStepThatDoesNotAddUp) {
    // The printed steps of a real run, with one figure changed at a time.
    const CommandRun r =
        test::runCommand({"--withhold", "AL01", "--wage", "1083.33", "--period", "semimonthly", "--allowances", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        for (size_t at = 0; at < r.out.size();) {
            const size_t end = r.out.find('\n', at);
            all.push_back(r.out.substr(at, end - at));
            at = end + 1;
        }
        return all;
    }();
    int changed = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        // The last digit of the line's last figure, one up.
        const size_t digit = lines[k].find_last_of("0123456789");
        if (digit == std::string::npos || lines[k].find(" = ") == std::string::npos) continue;
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (i == k) line[digit] = line[digit] == '9' ? '8' : static_cast<char>(line[digit] + 1);
            text += line + "\n";
        }
        EXPECT_NE(test::redoPrintedSteps(text), "") << text;
        ++changed;
    }
    EXPECT_GE(changed, 8);
}

}  // namespace
}  // namespace qlp
