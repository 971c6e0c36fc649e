#include "widgets/picker_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "taxdata/catalogue.h"
#include "test_support.h"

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
        {words, "WI", 1, 1},      {words, "WIS", 2, 3},     {words, "WISCONSIN W", 1, 1},
        {words, "CD", 1, 2},      {words, " WIDE", 1, 4},   {words, "WIDE", 4, 4},
        {words, "WIDER", 1, 0},   {words, "WIS", 4, 0},     {words, "MINNESOTA  W", 1, 4},
        {beginnings, "CD", 1, 0}, {beginnings, "AB", 1, 2}, {beginnings, "WISE", 1, 0},
        {beginnings, "X", 1, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.search.find(c.text, c.from), c.expected) << c.text << " from " << c.from;
    // The word must start from the word column: "WISE" follows a blank at
    // offset 1, which column 6 leaves out.
    EXPECT_EQ(PickerSearch(items, 4, 6).find("WISE", 1), 0);
    EXPECT_EQ(PickerSearch(items, 4, 6).find("WIDE", 1), 4);
}

// The help (GENERAL POPMENU) and the manual page tell the search by an
// example on the TAX TABLE LIST: "WI" first finds a table by the word
// WITHHOLDING, "WIS" finds Wisconsin. The example holds on the built-in list.
TEST(PickerSearch, TheDocumentedExampleHoldsOnTheTaxTableList) {
    for (const char* doc : {"/help/GENERAL.HLP", "/doc/qlptax.1"}) {
        const std::vector<uint8_t> bytes = test::readFile(std::string(QLPTAX_SOURCE_DIR) + doc);
        const std::string text(bytes.begin(), bytes.end());
        for (const char* told : {"begin", "column 6", "WITHHOLDING", "Wisconsin"})
            EXPECT_NE(text.find(told), std::string::npos) << doc << " does not say " << told;
    }
    test::ProgramRig rig;
    rig.p.taxSet.version = TaxFileVersion::V26;
    fillCatalogueList(rig.p);
    const std::vector<std::string>& items = rig.p.catalogue.list;
    const PickerSearch search(items, static_cast<int>(items.size()), 7);
    const int wi = search.find("WI", 1);
    ASSERT_GT(wi, 0);
    const std::string& first = items[static_cast<size_t>(wi - 1)];
    EXPECT_NE(first.rfind("WI", 0), 0u) << first;
    EXPECT_NE(first.find(" WITHHOLDING", 5), std::string::npos) << first;
    const int wis = search.find("WIS", 1);
    ASSERT_GT(wis, 0);
    EXPECT_EQ(items[static_cast<size_t>(wis - 1)].rfind("WI", 0), 0u);
    EXPECT_NE(items[static_cast<size_t>(wis - 1)].find("WISCONSIN"), std::string::npos)
        << items[static_cast<size_t>(wis - 1)];
}

}  // namespace
}  // namespace qlp
