#include "taxdata/catalogue_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../bench/large_catalogue.h"

#include "commands/table_fixtures.h"
#include "platform/dos_files.h"
#include "test_support.h"

namespace qlp {
namespace {

TEST(CatalogueFile, AStateUsesItsCatalogueBesideTheBuiltInOne) {
    const CatalogueFile user(test::userCatalogueText());
    TaxState mine;
    useCatalogue(mine, user.source());
    TaxState builtIn;
    for (TaxState* state : {&mine, &builtIn}) {
        state->taxSet.version = TaxFileVersion::V26;
        const TableFind wi04 = findBuiltInTable(*state, "WI04", "");
        ASSERT_TRUE(wi04.found());
        installBuiltInTable(*state, 3, wi04.table);
        fillCatalogueList(*state);
        EXPECT_EQ(state->catalogue.list.size(), 189u);
    }
    EXPECT_EQ(mine.taxSet.slots[3].brackets[1].percent, 500000);
    EXPECT_EQ(builtIn.taxSet.slots[3].brackets[1].percent, 490000);
    EXPECT_EQ(&catalogueData(builtIn), &BuiltInData::instance());
}

// The tables are found in the pass that checks the text; a catalogue whose
// tables that pass cannot take at face value is left to the index's own walk.
// Either way the index is the one the walk works out.
TEST(CatalogueFile, TablesFoundWhileCheckingAreThoseTheIndexWalks) {
    const std::string builtIn = test::builtInDataText();
    const int wi04 = test::lineOf(builtIn, "\"WI040681:");
    const struct {
        const char* what;
        std::string text;
        bool foundWhileChecking;
    } cases[] = {
        {"built-in", builtIn, true},
        {"three copies", bench::largeCatalogue(builtIn, 3), true},
        {"2026 update", test::updateText(2026), true},
        {"a quote in a name", test::withLine(builtIn, wi04, "\"WI040681: WISCONSIN \"\"NEW\"\" TABLE\""), false},
        {"a NUL in a name", test::withLine(builtIn, wi04, std::string("\"WI040681: WISCONSIN \0 TABLE\"", 29)), false},
        {"a bracket over two lines with a note between",
         test::withLine(builtIn, wi04 + 3, "2000000 49000\r\n   # a note in the table\n\n  655000"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueTableWalk walk;
        const BuiltInData data = BuiltInData::parse(c.text, &walk);
        EXPECT_EQ(walk.tables() != nullptr, c.foundWhileChecking);
        const CatalogueIndexBuilder walked(data);
        const CatalogueIndex& want = walked.index();
        const CatalogueFile file(c.text);
        const CatalogueIndex& have = *file.source().index;
        EXPECT_EQ(have.endOfTables, want.endOfTables);
        EXPECT_EQ(have.federalTables[0], want.federalTables[0]);
        EXPECT_EQ(have.federalTables[1], want.federalTables[1]);
        EXPECT_EQ(have.emptyTable, want.emptyTable);
        EXPECT_EQ(std::vector(have.stateTables.begin(), have.stateTables.end()),
                  std::vector(want.stateTables.begin(), want.stateTables.end()));
        ASSERT_EQ(have.tableByCode.size(), want.tableByCode.size());
        for (size_t i = 0; i < have.tableByCode.size(); ++i) {
            EXPECT_EQ(have.tableByCode[i].key(), want.tableByCode[i].key()) << i;
            EXPECT_EQ(have.tableByCode[i].table, want.tableByCode[i].table) << i;
        }
    }
}

TEST(CatalogueFile, AMalformedFileIsRefusedWithItsLine) {
    test::TempDir dir;
    const std::string good = test::builtInDataText();
    const int wi04 = test::lineOf(good, "\"WI040681:");
    ASSERT_GT(wi04, 0);
    const int layout = test::lineOf(good, "\"TAX TABLE REPORT:\"");
    const struct {
        int line;
        std::string replacement;
        std::string reason;
    } cases[] = {
        {wi04 + 1, "\"G\" 0 \"0\" 0 7200x0 0 5000",
         "line " + std::to_string(wi04 + 1) + ": not a number or a quoted text"},
        {wi04 + 1, "\"G\" 0 \"0\" 0 \"720000\" 0 5000",
         "line " + std::to_string(wi04 + 1) + ": a text where a number belongs (in the table of line " +
             std::to_string(wi04) + ")"},
        {wi04 + 1, "\"G\" 0 \"0\" 0 -3000000000 0 5000", "line " + std::to_string(wi04 + 1) + ": number out of range"},
        {layout + 1, "8 7 1 -2", "line " + std::to_string(layout + 1) + ": the count of footer lines must be 0 to 99"},
        {layout, "\"TAX TABLE LAYOUT:\"", "no section TAX TABLE REPORT:"},
    };
    DosFileSystem files;
    for (const auto& c : cases) {
        test::writeFile(dir.file("bad.dat"), test::withLine(good, c.line, c.replacement));
        std::string reason;
        EXPECT_EQ(readCatalogueFile(files, dir.file("bad.dat"), reason), nullptr) << c.replacement;
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    EXPECT_EQ(readCatalogueFile(files, dir.file("none.dat"), reason), nullptr);
    EXPECT_EQ(reason, "no such file");
    test::writeFile(dir.file("good.dat"), good);
    EXPECT_NE(readCatalogueFile(files, dir.file("good.dat"), reason), nullptr) << reason;
}

}  // namespace
}  // namespace qlp
