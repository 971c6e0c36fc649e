#include "taxdata/table_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/table_fixtures.h"
#include "taxdata/catalogue_file.h"
#include "test_support.h"

namespace qlp {
namespace {

TEST(TableRules, TheUpdatesSayWhatEachFederalTableServes) {
    for (int year : {2025, 2026}) {
        const CatalogueFile update(test::updateText(year));
        const CatalogueRules rules = catalogueRules(update.source());
        const std::string yy = std::to_string(year % 100);
        ASSERT_TRUE(rules.fica.has_value());
        EXPECT_EQ(rules.fica->additionalMedicareRate, 900);
        EXPECT_EQ(rules.fica->additionalMedicareOver, 20000000);

        const TableRules* single2019 = rules.find("FD0101" + yy);
        ASSERT_NE(single2019, nullptr);
        EXPECT_EQ(single2019->form, W4Form::Before2020);
        EXPECT_TRUE(single2019->serves(FilingStatus::Single));
        EXPECT_FALSE(single2019->serves(FilingStatus::Married));

        const TableRules* headStep2 = rules.find("FD0801" + yy);
        ASSERT_NE(headStep2, nullptr);
        EXPECT_EQ(headStep2->form, W4Form::From2020);
        EXPECT_EQ(headStep2->step2, std::optional<bool>(true));
        EXPECT_TRUE(headStep2->serves(FilingStatus::Head));
        EXPECT_FALSE(headStep2->serves(FilingStatus::Single));
        EXPECT_EQ(rules.find("FD01"), nullptr);

        // Every federal table carries its form and at least one example.
        for (int n = 1; n <= 8; ++n) {
            const std::string code = "FD0" + std::to_string(n) + "01" + yy;
            const TableRules* table = rules.find(code);
            ASSERT_NE(table, nullptr) << code;
            EXPECT_NE(table->form, W4Form::Any) << code;
            EXPECT_TRUE(std::any_of(rules.examples.begin(), rules.examples.end(), [&](const CatalogueExample& e) {
                return e.code == code;
            })) << code;
        }
    }
    // The built-in data has neither section.
    const CatalogueRules builtIn = catalogueRules(builtInCatalogue());
    EXPECT_TRUE(builtIn.tables.empty());
    EXPECT_FALSE(builtIn.fica.has_value());
    EXPECT_TRUE(builtIn.examples.empty());
}

TEST(TableRules, AnExampleKnowsItsLine) {
    const std::string text = test::updateText(2026);
    const CatalogueFile update(text);
    const CatalogueRules rules = catalogueRules(update.source());
    ASSERT_FALSE(rules.examples.empty());
    const CatalogueExample& first = rules.examples.front();
    EXPECT_EQ(first.line, test::lineOf(text, "\"" + first.code + "\" \"", "\"EXAMPLES:\""));
    EXPECT_GT(first.amount, 0);
    EXPECT_NE(first.options.find("--wage"), std::string::npos);
}

TEST(TableRules, WhatTheProgramCannotUseIsRefusedWithItsLine) {
    const std::string good = test::updateText(2026);
    const int fica = test::lineOf(good, "\"FICA\" 2", "\"TABLE RULES:\"");
    const int fd03 = test::lineOf(good, "\"FD030126\" 3", "\"TABLE RULES:\"");
    const int example = test::lineOf(good, "\"FD010126\" \"", "\"EXAMPLES:\"");
    const int list = test::lineOf(good, "\"FD010126\" \"FD020126\"", "\"CATALOGUE LIST V26:\"");
    ASSERT_GT(fica, 0);
    ASSERT_GT(fd03, 0);
    ASSERT_GT(example, 0);
    ASSERT_GT(list, 0);
    const struct {
        int line;
        std::string replacement;
        std::string reason;
    } cases[] = {
        {fd03, "\"FD030126\" 3 \"FORM=W4-2020\" \"STEP2=NO\" \"ROUND=PENNY\"", "unknown table rule ROUND=PENNY"},
        {fd03, "\"FD030126\" 3 \"FORM=W4-2020\" \"STEP2=NO\" \"STATUS=WIDOW\"", "unknown table rule STATUS=WIDOW"},
        {fd03, "\"FD030126\" 3 \"FORM=W4-2019\" \"STEP2=NO\" \"STATUS=SINGLE\"",
         "FD030126: STEP2 goes with FORM=W4-2020"},
        {fd03, "\"FD990126\" 3 \"FORM=W4-2020\" \"STEP2=NO\" \"STATUS=SINGLE\"",
         "TABLE RULES: names no table FD990126"},
        {fd03, "\"FD010126\" 3 \"FORM=W4-2019\" \"STATUS=SINGLE\" \"STATUS=SINGLE\"",
         "FD010126 has two entries in TABLE RULES:"},
        {fd03, "\"FD030126\" 3 \"FORM=W4-2020\" \"STEP2=NO\" 5", "a rule must be a text"},
        {fica, "\"FICA\" 2 \"ADDITIONAL MEDICARE RATE=9x\" \"ADDITIONAL MEDICARE OVER=20000000\"",
         "ADDITIONAL MEDICARE RATE=9x: the rate must be 0 to 100000 (3 decimals)"},
        {fica, "\"FICA\" 2 \"ADDITIONAL MEDICARE RATE=900\" \"FORM=W4-2019\"", "unknown FICA rule FORM=W4-2019"},
        {example, "\"FD990126\" \"--wage 1\" 5", "EXAMPLES: names no table FD990126"},
        {example, "\"FD010126\" \"--wage 1000.00\" \"7808\"", "the example's amount must be a number"},
        {example, "\"FD010126\" \"--wage 1000.00\" 5 \"EXAMPLES:\"", "EXAMPLES: given twice"},
        // A table whose rules a company file cannot hold is not installable.
        {list, "\"FD010126\" \"FD030126\"", "FD030126: a table for a 2020 Form W-4 or with ROUND=DOLLAR"},
    };
    for (const auto& c : cases) {
        const std::string text = test::withLine(good, c.line, c.replacement);
        try {
            const CatalogueFile refused(text);
            ADD_FAILURE() << "accepted: " << c.replacement;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.reason), std::string::npos) << c.replacement << ": " << what;
            EXPECT_TRUE(what.starts_with("line ")) << what;
        }
    }
}

TEST(TableRules, TheBuildStepRefusesAMalformedUpdate) {
    test::TempDir dir;
    const std::string good = test::updateText(2025);
    const int fd03 = test::lineOf(good, "\"FD030125\" 3", "\"TABLE RULES:\"");
    ASSERT_GT(fd03, 0);
    auto run = [&](const std::string& text) {
        test::writeFile(dir.file("2025.dat"), text);
        const std::string command = std::string(QLPTAX_COMPILE_DATA_TOOL) + " --update '" + dir.file("2025.dat") +
                                    "' '" + dir.file("out.dat") + "' 2>'" + dir.file("errors") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(test::withLine(good, fd03, "\"FD030125\" 1 \"SPEED=FAST\"")), 1);
    const std::vector<uint8_t> errors = test::readFile(dir.file("errors"));
    EXPECT_NE(std::string(errors.begin(), errors.end()).find("line " + std::to_string(fd03) + ": unknown table rule"),
              std::string::npos);
    EXPECT_FALSE(test::pathExists(dir.file("out.dat")));
    // A sound update is copied as it stands.
    EXPECT_EQ(run(good), 0);
    EXPECT_EQ(test::readFile(dir.file("out.dat")), test::bytesOf(good));
}

}  // namespace
}  // namespace qlp
