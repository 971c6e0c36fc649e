// A user's catalogue file in the table commands and in the session.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "input/key_codes.h"
#include "session/session_fixture.h"
#include "taxdata/catalogue_file.h"
#include "test_support.h"

namespace qlp {
namespace {

std::string run(const std::vector<std::string>& arguments, CatalogueSource catalogue) {
    std::ostringstream out, err;
    EXPECT_EQ(runTableCommand(arguments, out, err, catalogue), 0) << err.str();
    return out.str();
}

TEST(CatalogueCommands, ShowExportAndPrintUseTheCataloguesFigures) {
    const CatalogueFile user(test::userCatalogueText());
    test::TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());

    const std::string show = run({"--show", dir.file("PRTAX.DAT")}, user.source());
    EXPECT_NE(show.find("\n  IF THE WAGES ARE:    THE AMOUNT OF INCOME TAX\n"), std::string::npos);
    EXPECT_EQ(show.find("IF THE AMOUNT OF WAGES IS"), std::string::npos);

    const nlohmann::json exported = nlohmann::json::parse(run({"--export-builtin"}, user.source()));
    bool found = false;
    for (const auto& table : exported.at("tables")) {
        if (table.at("name").get<std::string>().rfind("WI040681", 0) != 0) continue;
        EXPECT_EQ(table.at("brackets").at(0).at("percent"), 500000);
        found = true;
    }
    EXPECT_TRUE(found);

    const std::string printed = run({"--print-tables", "--range", "WI04:WI04"}, user.source());
    EXPECT_NE(printed.find("PLUS    5.00000"), std::string::npos);
    EXPECT_NE(printed.find("  IF THE WAGES ARE:"), std::string::npos);
    EXPECT_EQ(run({"--print-tables", "--range", "WI04:WI04"}, builtInCatalogue()).find("PLUS    5.00000"),
              std::string::npos);
}

// A catalogue's own templates reach --show made safe for a terminal, as the
// texts of the file do: an escape sequence in a heading arrives as symbols.
TEST(CatalogueCommands, ShowWritesTheCataloguesTemplatesAsSymbols) {
    std::string text = test::builtInDataText();
    const std::string heading = "\"  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX\"";
    text.replace(text.find(heading), heading.size(),
                 "\"  IF THE WAGES \x1B]0;OWNED\x07"
                 "ARE: \xDC\"");
    const CatalogueFile user(text);
    test::TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());
    const std::string show = run({"--show", dir.file("PRTAX.DAT")}, user.source());
    EXPECT_EQ(show.find('\x1B'), std::string::npos);
    EXPECT_EQ(show.find('\x07'), std::string::npos);
    EXPECT_NE(show.find("  IF THE WAGES \u2190]0;OWNED\u2022ARE: \u2584\n"), std::string::npos);
}

TEST(CatalogueCommands, TheSessionInstallsFromTheCatalogueAndSaves) {
    const CatalogueFile user(test::userCatalogueText());
    test::Installation installation;
    for (const int company : {1, 2}) {
        HeadlessPlatform platform;
        if (company == 2) platform.key(keys::kDown);
        platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);  // company, FICA, federal
        platform.type("WI04").key(keys::kEnter).key(keys::kF10).key(keys::kEnter);
        EXPECT_EQ(runProgram(platform, "/NOPIC", user.source()).status, 0);
        const TaxTableSet saved = installation.readCompany(company);
        EXPECT_EQ(saved.slots[3].name.substr(0, 8), "WI040681");
        // The legacy company's percentages have three decimals.
        EXPECT_EQ(saved.slots[3].brackets[1].percent, company == 1 ? 500000 : 5000) << company;
    }
}

}  // namespace
}  // namespace qlp
