#include <gtest/gtest.h>

#include <climits>

#include "taxdata/tax_table.h"

namespace qlp {
namespace {

TaxTable filledTable() {
    TaxTable t;
    t.name = "WI040681: WISCONSIN WITHHOLDING";
    t.wageBasis = "1";
    t.basisPercent = 1500000;
    t.amountType = "1";
    t.limit = 100;
    t.standardDeduction = 200;
    t.exemption = 300;
    t.credit = 400;
    for (int k = 1; k <= kMaxBrackets; ++k) t.brackets[k] = {k * 1000, -594, k};
    t.note = "reserved bytes";
    return t;
}

TEST(ClearSlot, EmptiesEverythingButTheNote) {
    TaxTableSet set;
    set.slots[4] = filledTable();
    set.slots[5] = filledTable();
    clearSlot(set, 4);

    TaxTable expected;  // an empty table holds amount type "0"
    expected.note = "reserved bytes";
    EXPECT_EQ(set.slots[4], expected);
    EXPECT_EQ(set.slots[4].amountType, "0");
    EXPECT_EQ(set.slots[5], filledTable());
}

TEST(ClearSlot, IgnoresSlotsOutsideTheSet) {
    TaxTableSet set;
    set.slots[1] = filledTable();
    set.slots[26] = filledTable();
    const TaxTableSet before = set;
    clearSlot(set, 0);
    clearSlot(set, 27);
    clearSlot(set, -1);
    EXPECT_EQ(set, before);
}

TEST(TableCodeOf, FirstFourCharactersOfTheTrimmedName) {
    EXPECT_EQ(tableCodeOf("WI040681: WISCONSIN"), "WI04");
    EXPECT_EQ(tableCodeOf(" \t UT010192H: UTAH"), "UT01");
    EXPECT_EQ(tableCodeOf("AB"), "AB");
    EXPECT_EQ(tableCodeOf("   "), "");
    EXPECT_EQ(tableCodeOf(""), "");
}

TEST(FullTableCode, TheTrimmedTextBeforeTheFirstColon) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"WI040681: WISCONSIN", "WI040681"},
        {" \t UT010192H: UTAH: SINGLE", "UT010192H"},
        {"NO COLON  ", "NO COLON"},
        {"AB :", "AB"},
        {": NAME", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fullTableCode(c.name), c.code) << c.name;
}

TEST(WageBasisText, EveryCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "GROSS"},
        {"G", "GROSS"},
        {"1", "NET OF FEDERAL"},
        {"N", "NET OF FEDERAL"},
        {"2", "NET OF FICA"},
        {"3", "NET OF STATE"},
        {"4", "FEDERAL"},
        {"5", "FICA"},
        {"6", "STATE"},
        {"7", "GROSS"},
        {"", "GROSS"},
        {"n", "GROSS"},
        {" 3\t", "NET OF STATE"},
        {"\tN ", "NET OF FEDERAL"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(wageBasisText(code), text) << "code '" << code << "'";
}

TEST(RescalePercent, FiveToThreeDecimalsRoundingHalfUp) {
    const std::pair<int32_t, int32_t> cases[] = {
        {1500000, 15000},
        {330000, 3300},
        {616000, 6160},
        {682000, 6820},
        {0, 0},
        {49, 0},
        {50, 1},
        {149, 1},
        {150, 2},
        {250, 3},
        {-49, 0},
        {-50, 0},
        {-51, -1},
        {-150, -1},
        {-151, -2},
        {INT32_MAX, 21474836},
        {INT32_MIN, -21474836},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(rescalePercent(in), out) << "value " << in;
}

TEST(BracketsInForce, UpToTheFirstUnboundedBracket) {
    TaxTable flat;
    flat.brackets[1] = {kNoUpperBound, 0, 0};
    EXPECT_EQ(bracketsInForce(flat), 1);

    TaxTable three;
    three.brackets[1] = {100000, 0, 0};
    three.brackets[2] = {200000, 500, 300000};
    three.brackets[3] = {kNoUpperBound, 1500, 500000};
    three.brackets[4] = {kNoUpperBound, 9, 9};  // after the end: not in force
    EXPECT_EQ(bracketsInForce(three), 3);

    TaxTable full;
    for (int k = 1; k < kMaxBrackets; ++k) full.brackets[k].notOver = k * 100;
    full.brackets[kMaxBrackets].notOver = kNoUpperBound;
    EXPECT_EQ(bracketsInForce(full), 50);

    TaxTable unterminated;  // never reaches 99999999: stops after bracket 50
    for (int k = 1; k <= kMaxBrackets; ++k) unterminated.brackets[k].notOver = k;
    EXPECT_EQ(bracketsInForce(unterminated), 50);
}

}  // namespace
}  // namespace qlp
