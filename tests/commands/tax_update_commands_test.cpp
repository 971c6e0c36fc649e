// The table commands with the tax updates: the year of the tables said
// where they are used, what a company must replace, what changed from one
// year to the next, and the updates' worked examples worked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../bench/large_catalogue.h"
#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "platform/program_location.h"
#include "taxdata/catalogue_file.h"
#include "taxdata/table_rules.h"
#include "taxdata/tax_updates.h"
#include "test_support.h"

namespace qlp {
namespace {

test::CommandRun run(const std::vector<std::string>& arguments, CatalogueSource catalogue) {
    std::ostringstream out, err;
    const int status = runTableCommand(arguments, out, err, catalogue);
    return {status, out.str(), err.str()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TaxUpdateCommands, WithholdSaysTheYearOfItsTablesAndWhenTheyAreOld) {
    const test::CommandRun old = test::runCommand({"--withhold", "FD01", "--wage", "500", "--period", "weekly"});
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_NE(old.out.find("Tables of the 1992 catalogue (release 92.06.00, June, 1992).\n"), std::string::npos);
    const std::vector<std::string> warning = linesOf(old.err);
    ASSERT_EQ(warning.size(), 1u) << old.err;
    EXPECT_TRUE(warning[0].starts_with("qlptax: these are the tables of 1992, older than this year")) << warning[0];
    EXPECT_NE(warning[0].find("--year"), std::string::npos);

    // Tables of a year not yet past: the year is said, and no warning.
    std::string later = test::updateText(2026);
    later.replace(later.find("\"January, 2026\""), 15, "\"January, 2999\"");
    const CatalogueFile future(later);
    const test::CommandRun current =
        run({"--withhold", "FD01", "--wage", "500", "--period", "weekly"}, future.source());
    ASSERT_EQ(current.status, 0) << current.err;
    EXPECT_NE(current.out.find("Tables of the 2999 catalogue (release 26.01.00, January, 2999).\n"), std::string::npos)
        << current.out;
    EXPECT_EQ(current.err, "");
}

TEST(TaxUpdateCommands, OutdatedWithTheUpdateListsWhatTheCompanyMustReplace) {
    test::TempDir dir;
    ASSERT_EQ(std::system((std::string("'") + QLPTAX_DEMO_TOOL + "' '" + dir.file("demo") + "' >/dev/null").c_str()),
              0);
    const CatalogueFile update(test::updateText(2026));
    const test::CommandRun r = run({"--outdated", dir.file("demo/CO1/PRTAX.DAT")}, update.source());
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("FICA BLOCK: differs from the 2026 catalogue's")) << r.out;
    EXPECT_TRUE(has("  SOC SEC LIMIT: 55,500.00 -> 184,500.00")) << r.out;
    EXPECT_TRUE(has("  MEDICARE LIMIT: 130,200.00 -> 999,999.99")) << r.out;
    EXPECT_TRUE(has("SLOT 1 (FD010392): the 2026 catalogue has FD010126")) << r.out;
    EXPECT_TRUE(has("  SLOT 1 (FD010392), EXEMP: 2,300.00 -> 4,300.00")) << r.out;
    EXPECT_TRUE(has("SLOT 2 (FD020392): the 2026 catalogue has FD020126")) << r.out;
    EXPECT_FALSE(r.out.find("up to date") != std::string::npos && r.out.find("Out of date") == std::string::npos);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Out of date with the 2026 catalogue (release 26.01.00, January, 2026): "))
        << lines.back();

    // With the built-in tables the same file is what they are, and says of which year.
    const test::CommandRun same = test::runCommand({"--outdated", dir.file("demo/CO1/PRTAX.DAT")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("SLOT 1 (FD010392): same as the 1992 catalogue\n"), std::string::npos) << same.out;
    EXPECT_EQ(linesOf(same.out).back(), "Up to date with the 1992 catalogue (release 92.06.00, June, 1992).");
    EXPECT_NE(same.err.find("these are the tables of 1992"), std::string::npos) << same.err;
}

TEST(TaxUpdateCommands, DiffYearsListsWhatChangedFromOneYearToTheNext) {
    const test::CommandRun r = test::runCommand({"--diff-years", "2025", "2026"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "--- 2025");
    EXPECT_EQ(lines[1], "+++ 2026");
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("RELEASE: \"25.01.00\" -> \"26.01.00\"")) << r.out;
    EXPECT_TRUE(has("FICA BLOCK, SOC SEC LIMIT: 176,100.00 -> 184,500.00")) << r.out;
    EXPECT_TRUE(has("FD01 (FD010125 -> FD010126), BRACKET 1, BUT NOT OVER: 6,400.00 -> 7,500.00")) << r.out;
    EXPECT_TRUE(has("FD05 (FD050125 -> FD050126), BRACKET 8, TO BE WITHHELD: 202,154.50 -> 206,583.50")) << r.out;
    // What did not change is not listed: medicare's rate, the federal allowance.
    EXPECT_EQ(r.out.find("MEDICARE RATE 1"), std::string::npos);
    EXPECT_EQ(r.out.find("FD01 (FD010125 -> FD010126), EXEMP"), std::string::npos);

    // From the built-in release: tables that only one of them has, and the rules.
    const test::CommandRun fromBuiltIn = test::runCommand({"--diff-years", "1992", "2026"});
    EXPECT_EQ(fromBuiltIn.status, 1) << fromBuiltIn.err;
    const std::vector<std::string> more = linesOf(fromBuiltIn.out);
    const auto hasMore = [&](const std::string& line) {
        return std::find(more.begin(), more.end(), line) != more.end();
    };
    EXPECT_TRUE(hasMore("FICA BLOCK, ADDITIONAL MEDICARE RATE: none -> 0.900")) << fromBuiltIn.out;
    EXPECT_TRUE(hasMore("FD01 (FD010392 -> FD010126), RULES: none -> FORM=W4-2019 STATUS=SINGLE")) << fromBuiltIn.out;
    EXPECT_TRUE(hasMore("FD03: only in 2026: \"FD030126: FEDERAL WITHHOLDING - SINGLE/MFS, W-4 2020+, STANDARD\""))
        << fromBuiltIn.out;
    EXPECT_TRUE(hasMore("PR01: only in 1992: \"PR010191: PUERTO RICO WITHHOLDING - SINGLE\"")) << fromBuiltIn.out;

    // The same year twice is the same; a year not installed is a usage error.
    EXPECT_EQ(test::runCommand({"--diff-years", "2026", "2026"}).status, 0);
    const test::CommandRun unknown = test::runCommand({"--diff-years", "2024", "2026"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--year 2024: no tax update of that year is installed (years: 1992 (built in), 2025"),
              std::string::npos)
        << unknown.err;
}

TEST(TaxUpdateCommands, DiffOfTwoCatalogueFilesComparesTheirTables) {
    test::TempDir dir;
    const std::string text = test::updateText(2026);
    test::writeFile(dir.file("a.dat"), text);
    const int fd02 = test::lineOf(text, "1930000 0 0", "\"FD020126:");
    ASSERT_GT(fd02, 0);
    test::writeFile(dir.file("b.dat"), test::withLine(text, fd02, "1940000 0 0"));
    const test::CommandRun r = test::runCommand({"--diff", dir.file("a.dat"), dir.file("b.dat")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "--- " + dir.file("a.dat") + "\n+++ " + dir.file("b.dat") +
                         "\nFD02 (FD020126), BRACKET 1, BUT NOT OVER: 19,300.00 -> 19,400.00\n");
    EXPECT_EQ(test::runCommand({"--diff", dir.file("a.dat"), dir.file("a.dat")}).status, 0);
}

// The names of the tables a catalogue text opens, as the diff quotes them.
std::multiset<std::string> tableNames(std::string_view text) {
    std::multiset<std::string> names;
    for (size_t at = 0; at < text.size();) {
        const size_t stop = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, stop - at);
        if (bench::opensTableLine(line)) names.emplace(line);
        at = stop + 1;
    }
    return names;
}

TEST(TaxUpdateCommands, DiffOfLargeCataloguesPairsTheTablesOfEachKeyInOrder) {
    // Ten copies of a user's catalogue (WI04's first bracket changed) against
    // the built-in one: each key's first table pairs with the built-in table,
    // the nine copies of it are only in the second file; far more lines than
    // one block of output. One more table has a name of code page 437
    // letters and a control byte, which the diff shows as the screen does.
    test::TempDir dir;
    const std::string builtIn = test::builtInDataText();
    std::string large = bench::largeCatalogue(test::userCatalogueText(), 10);
    const std::string odd = "\"AK010199: ALASKA CAF\x82 \x01TABLE\"";
    large.insert(large.find("\"END:\""), odd + "\n\"G\" 0 \"0\" 0 0 0 0\n99999999 0 0\n");
    test::writeFile(dir.file("x1.dat"), builtIn);
    test::writeFile(dir.file("u10.dat"), large);

    for (const bool reversed : {false, true}) {
        const std::string first = dir.file(reversed ? "u10.dat" : "x1.dat");
        const std::string second = dir.file(reversed ? "x1.dat" : "u10.dat");
        const test::CommandRun r = test::runCommand({"--diff", first, second});
        ASSERT_EQ(r.status, 1) << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[0], "--- " + first);
        EXPECT_EQ(lines[1], "+++ " + second);

        const std::string onlyIn = reversed ? ": only in the first file: " : ": only in the second file: ";
        const std::string changed =
            "WI04 (WI040681), BRACKET 1, PLUS: " + std::string(reversed ? "5.00000 -> 4.90000" : "4.90000 -> 5.00000");
        std::multiset<std::string> named;
        std::string lastKey;
        bool changeSeen = false;
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::string key = line.substr(0, line.find_first_of(" :"));
            EXPECT_LE(lastKey, key) << line;  // by key throughout
            lastKey = key;
            if (line == changed) {
                EXPECT_FALSE(changeSeen);
                changeSeen = true;
                continue;
            }
            const size_t at = line.find(onlyIn);
            ASSERT_NE(at, std::string::npos) << line;
            if (key == "WI04") {
                EXPECT_TRUE(changeSeen) << "the pair comes before the copies";
            }
            named.insert(line.substr(at + onlyIn.size()));
        }
        EXPECT_TRUE(changeSeen) << r.out.substr(0, 500);
        // Every copied table once, and nothing else.
        std::multiset<std::string> copies = tableNames(large);
        for (const std::string& name : tableNames(builtIn)) copies.erase(copies.find(name));
        copies.erase(odd);
        copies.insert("\"AK010199: ALASKA CAF\u00e9 \u263aTABLE\"");
        EXPECT_EQ(named, copies);
    }
    EXPECT_EQ(test::runCommand({"--diff", dir.file("u10.dat"), dir.file("u10.dat")}).out, "");
}

TEST(TaxUpdateCommands, EveryInstalledUpdateChecksCleanWithItsExamples) {
    const std::string updates = installedUpdatesDirectory();
    const std::vector<int> years = installedUpdateYears(updates);
    for (int year : {2025, 2026}) EXPECT_NE(std::find(years.begin(), years.end(), year), years.end()) << year;
    for (int year : years) {
        const std::string file = updates + "/" + std::to_string(year) + ".dat";
        const CatalogueFile update(test::updateText(year));
        EXPECT_GT(catalogueRules(update.source()).examples.size(), 0u) << file;
        const test::CommandRun r = test::runCommand({"--check", file});
        EXPECT_EQ(r.status, 0) << file << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "clean\n") << file;
    }
}

TEST(TaxUpdateCommands, CheckWorksTheExamplesAndFindsAWrongOne) {
    test::TempDir dir;
    const std::string text = test::updateText(2026);
    const int example = test::lineOf(text, "\"FD010126\" \"--wage 1000.00 --period weekly --allowances 2\" 7808");
    ASSERT_GT(example, 0);
    const struct {
        std::string entry;
        std::string finding;
    } cases[] = {
        {"\"FD010126\" \"--wage 1000.00 --period weekly --allowances 2\" 7807",
         "\"--wage 1000.00 --period weekly --allowances 2\" gives 78.08, the example says 78.07"},
        // An example works from the catalogue alone: no other command, file or output.
        {"\"FD010126\" \"--wage 1000.00 --output x.txt\" 7808",
         "\"--wage 1000.00 --output x.txt\" cannot be worked: '--output' is not an option of --withhold"},
        {"\"FD010126\" \"--wage 1000.00 PRTAX.DAT\" 7808",
         "\"--wage 1000.00 PRTAX.DAT\" cannot be worked: 'PRTAX.DAT' is not an option of --withhold"},
        {"\"FD010126\" \"--wage 1000.00 --period fortnightly\" 7808",
         "\"--wage 1000.00 --period fortnightly\" cannot be worked: --period takes daily, weekly"},
    };
    for (const auto& c : cases) {
        test::writeFile(dir.file("planted.dat"), test::withLine(text, example, c.entry));
        const test::CommandRun r = test::runCommand({"--check", dir.file("planted.dat")});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        const std::string expected = "line " + std::to_string(example) + " (FD010126): error: EXAMPLE: " + c.finding;
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        EXPECT_FALSE(test::pathExists(dir.file("x.txt")));
    }
}

}  // namespace
}  // namespace qlp
