#include "widgets/picker_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlp {
namespace {

TEST(PickerSearch, MatchesBeginningsAndWordsFromTheWordColumn) {
    const std::vector<std::string> items = {
        "WI010681: Wisconsin withholding",  // 1: lower case in the item
        "AB CD",                            // 2: blank at offset 2
        "X WISE",                           // 3: blank at offset 1, before column 6
        "MN01: MINNESOTA  WIDE",            // 4: two blanks before the word
        "NOT LISTED WIS",                   // 5: past itemCount
    };
    const PickerSearch words(items, 4, 3);  // a blank at offset 1 or later
    const PickerSearch beginnings(items, 4, 1);
    struct Case {
        const PickerSearch& search;
        const char* text;
        int from;
        int expected;
    };
    const Case cases[] = {
        {words, "WI", 1, 1},        {words, "WIS", 2, 3},    {words, "WISCONSIN W", 1, 1},
        {words, "CD", 1, 2},        {words, " WIDE", 1, 4},  {words, "WIDE", 4, 4},
        {words, "WIDER", 1, 0},     {words, "WIS", 4, 0},    {words, "MINNESOTA  W", 1, 4},
        {beginnings, "CD", 1, 0},   {beginnings, "AB", 1, 2}, {beginnings, "WISE", 1, 0},
        {beginnings, "X", 1, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.search.find(c.text, c.from), c.expected) << c.text << " from " << c.from;
    // The word must start from the word column: "WISE" follows a blank at
    // offset 1, which column 6 leaves out.
    EXPECT_EQ(PickerSearch(items, 4, 6).find("WISE", 1), 0);
    EXPECT_EQ(PickerSearch(items, 4, 6).find("WIDE", 1), 4);
}

}  // namespace
}  // namespace qlp
