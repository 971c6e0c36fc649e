#include "base/amount_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qlp {
namespace {

TEST(FormatAmount, MasksOfTheFieldsAndTheReport) {
    struct Case {
        double amount;
        const char* mask;
        const char* text;
    } cases[] = {
        {123456, "#,###,###.##", "    1,234.56"},
        {5, "#,###,###.##", "        0.05"},
        {-5, "###.##-", "  0.05-"},
        {5, "###.##-", "  0.05"},  // a positive amount gets no trailing character
        {1250, "###.##%", " 12.50%"},
        {0, "###.#####", "  0.00000"},
        {230000, "###,###.##", "  2,300.00"},
        {0, "###,###.##", "      0.00"},
        {99999999, "#,###,###.##", "  999,999.99"},
        {245000, "#,###,###.##", "    2,450.00"},
        {1500000, "####.#####", "  15.00000"},
        {3100000, "####.#####", "  31.00000"},
        {15000, "####.###", "  15.000"},
        {125, "#.#", "%12.5"},  // never rounds: the digits are placed as they are
        {1999, "##.#", "%199.9"},
        {1234567890, "###,###.##", "%12345678.90"},  // separators would not fit
        {123456789, "###,###.##", "1234567.89"},     // without separators it still fits
        {-123456, "#,###,###.##", "   -1,234.56"},
        {-5, "-###.##", "  -0.05"},
        {123456, "$#,###.##", "$1,234.56"},
        {5, "*#,###.##", "*****0.05"},
        {5, "+###.##", "  +0.05"},
        {42, "#####", "   42"},
        {5, "#####################.##", "                    0.05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAmount(c.amount, 2, c.mask), c.text) << c.amount << " with '" << c.mask << "'";
        // The whole-amount form gives the same text in place of what the
        // string held.
        std::string into = "what was there before";
        AmountMask(c.mask).formatInto(into, static_cast<int64_t>(c.amount));
        EXPECT_EQ(into, c.text) << c.amount << " with '" << c.mask << "' into a string";
    }
}

TEST(FormatAmount, RefusesMasksOverTwentyFourCharacters) {
    EXPECT_EQ(formatAmount(5, 2, "######################.##"), "");
    EXPECT_EQ(formatAmount(5, 2, std::string(200, '#')), "");
    std::string into = "12.50";
    AmountMask(std::string(25, '#')).formatInto(into, 5);
    EXPECT_EQ(into, "");
}

}  // namespace
}  // namespace qlp
