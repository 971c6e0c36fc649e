// --withhold: which table TABLE means (a slot, code or key of a file's
// tables; a code, key or jurisdiction of the catalogue; the FICA block), the
// inputs that do not apply to it, and tables that cannot be worked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/authoring_fixtures.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;
using test::TempDir;

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string withheld(const CommandRun& r) {
    const size_t at = r.out.rfind("WITHHELD: ");
    return at == std::string::npos ? "" : r.out.substr(at + 10, r.out.find(' ', at + 10) - at - 10);
}

CommandRun withhold(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--withhold");
    return test::runCommand(arguments);
}

TaxTable flatTable(const char* name, int32_t percent) {
    TaxTable t;
    t.name = name;
    t.wageBasis = "0";
    t.brackets[1] = {kNoUpperBound, 0, percent};
    return t;
}

// A company whose tables differ from the catalogue's: a Wisconsin single
// table at a flat 10 %, a net-of-federal table, a federal slot 1 at a flat
// 20 % and a FICA block at 5 % and 1 %.
TaxTableSet companySet() {
    TaxTableSet s;
    s.version = TaxFileVersion::V26;
    s.socialSecurityRate1 = 5000;
    s.socialSecurityLimit = 5000000;
    s.medicareRate1 = 1000;
    s.medicareLimit = 99999999;
    s.slots[1] = flatTable("FD010392: FEDERAL WITHHOLDING - SINGLE", 2000000);
    s.slots[2] = flatTable("FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT", 1000000);
    s.slots[3] = flatTable("WI010681: WISCONSIN WITHHOLDING - SINGLE", 1000000);
    s.slots[4] = flatTable("AL010291: ALABAMA WITHHOLDING - SINGLE <= 7,500, 0 EXEMP", 500000);
    s.slots[4].wageBasis = "1";
    s.tableCount = 4;
    return s;
}

TEST(WithholdTables, TheTableTheUserMeans) {
    TempDir dir;
    const std::string file = dir.file("PRTAX.DAT");
    test::writeFile(file, test::fileOf(companySet()));
    const struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* title;  // the first line: the table and where it is from
        const char* result;
    } cases[] = {
        // 500.00 x 52 = 26,000.00 at 15 % over 6,000.00 = 3,000.00; / 52.
        {"the married federal table by jurisdiction and status",
         {"FD", "--status", "married", "--wage", "500", "--period", "weekly"},
         "FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT (the catalogue)",
         "57.69"},
        {"--married is --status married",
         {"FD", "--married", "--wage", "500", "--period", "weekly"},
         "FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT (the catalogue)",
         "57.69"},
        // 52,000.00: 306.00 + 3.825 % of 32,000.00 = 1,530.00; / 52 = 29.423.
        {"a whole code is that table, not its key's",
         {"CT010192", "--wage", "1000", "--period", "weekly"},
         "CT010192: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP($0-$24,000) (the catalogue)",
         "29.42"},
        // 2,160.00 + 4.5 % of 4,000.00 = 2,340.00; / 52.
        {"a key is the table a current-layout company installs",
         {"CT01", "--wage", "1000", "--period", "weekly"},
         "CT010192H: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP (the catalogue)",
         "45.00"},
        {"a key of the legacy layout alone",
         {"AZ06", "--company-version", "V25", "--wage", "100", "--period", "weekly"},
         "AZ060492: ARIZONA WITHHOLDING - MARRIED (15% RATE) (the catalogue)",
         nullptr},
        {"a jurisdiction with one table for the status",
         {"CO", "--status", "married", "--wage", "100"},
         "CO020192: COLORADO WITHHOLDING - MARRIED (the catalogue)",
         nullptr},
        // The file's tables: 26,000.00 at 10 %; / 52.
        {"a key of the file",
         {"WI01", "--wage", "500", "--period", "weekly", file},
         "WI010681: WISCONSIN WITHHOLDING - SINGLE (slot 3 of the file)",
         "50.00"},
        {"a code of the file",
         {"wi010681", "--wage", "500", "--period", "weekly", file},
         "WI010681: WISCONSIN WITHHOLDING - SINGLE (slot 3 of the file)",
         "50.00"},
        // Net of the file's federal 20 %: 26,000.00 - 5,200.00 = 20,800.00 at 5 %; / 52.
        {"the file's federal slot",
         {"4", "--wage", "500", "--period", "weekly", file},
         "AL010291: ALABAMA WITHHOLDING - SINGLE <= 7,500, 0 EXEMP (slot 4 of the file)",
         "20.00"},
        // 5 % and 1 % of 1,000.00.
        {"the file's FICA block",
         {"FICA", "--wage", "1000", "--period", "weekly", file},
         "FICA block (the file)",
         "60.00"},
        // 6.2 % of the 500.00 left under 55,500.00 and 1.45 % of 1,000.00.
        {"the catalogue's FICA block and the year to date",
         {"fica", "--wage", "1000", "--period", "weekly", "--year-to-date", "55000"},
         "FICA block (the catalogue)",
         "45.50"},
        // Nothing left of either wage base.
        {"over both wage bases",
         {"FICA", "--wage", "1000", "--period", "weekly", "--year-to-date", "130200"},
         "FICA block (the catalogue)",
         "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = withhold(c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(firstLine(r.out), c.title);
        if (c.result) {
            EXPECT_EQ(withheld(r), c.result) << r.out;
        }
    }
    // The same key without the file is the catalogue's table, which differs.
    const CommandRun catalogue = withhold({"WI01", "--wage", "500", "--period", "weekly"});
    EXPECT_EQ(firstLine(catalogue.out), "WI010681: WISCONSIN WITHHOLDING - SINGLE, 0 (the catalogue)");
    EXPECT_NE(withheld(catalogue), "50.00");
}

TEST(WithholdTables, RefusesWhatDoesNotFitTheTable) {
    TempDir dir;
    const std::string file = dir.file("PRTAX.DAT");
    test::writeFile(file, test::fileOf(companySet()));
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } refusals[] = {
        {{"FD01", "--wage", "500", "--married"},
         2,
         "FD010392 is not a table for married; the federal jurisdiction with the status chooses one: --withhold FD "
         "--status married"},
        {{"1", "--wage", "500", "--status", "married", file},
         2,
         "FD010392 is not a table for married; the federal jurisdiction with the status chooses one: --withhold FD "
         "--status married"},
        {{"WI010681X", "--wage", "500"},
         1,
         "no table WI010681X in the catalogue; the nearest codes: WI010681, WI020681, WI030681"},
        {{"AZ06", "--wage", "500"},
         1,
         "no table AZ06 in the catalogue for a company of the current layout; a table only the legacy layout holds "
         "is reached with --company-version V25"},
        {{"CT010192H", "--wage", "500", "--company-version", "V25"},
         2,
         "CT010192H is a table only a company file of the current layout holds, not --company-version V25"},
        {{"FD", "--status", "head", "--wage", "500"},
         1,
         "the catalogue has no table of FD for head; its tables are for single and married"},
        {{"WI", "--wage", "500"}, 1, "several tables of WI are for single: WI010681, WI020681; name one by its code"},
        {{"FD", "--w4", "2020", "--wage", "500"},
         1,
         "the catalogue (of 1992) has no federal table for a Form W-4 of 2020 or later"},
        {{"FD01", "--w4", "2020", "--wage", "500"}, 2, "FD010392 serves a Form W-4 of 2019 or earlier, not --w4 2020"},
        {{"FD01", "--wage", "500", "--credits", "100"},
         2,
         "--credits goes with a Form W-4 of 2020 or later; FD010392 serves one of 2019 or earlier"},
        {{"WI01", "--wage", "500", "--extra", "10"},
         2,
         "--extra goes with a Form W-4 of 2020 or later; the table needs no federal amount"},
        {{"FICA", "--wage", "500", "--allowances", "1"}, 2, "--allowances does not apply to the FICA block"},
        {{"FD01", "--wage", "500", "--year-to-date", "100"}, 2, "--year-to-date goes with --withhold FICA"},
        {{"WI02", "--wage", "500", file},
         1,
         "the file holds no table WI02 (TABLE is a slot number of the file, or the code or key of a table in it)"},
        {{"FD01", "--wage", "500", dir.file("MISSING.DAT")},
         1,
         dir.file("MISSING.DAT") + ": cannot read it: no such file"},
        {{"FD01", "--wage", "500", "--status", "widowed"}, 2, "--status takes single, married or head, not 'widowed'"},
        {{"FD", "--wage", "500", "--w4", "2021"},
         2,
         "--w4 takes 2019 (a Form W-4 of 2019 or earlier) or 2020 (of 2020 or later), not '2021'"},
    };
    for (const auto& r : refusals) {
        const CommandRun run = withhold(r.arguments);
        EXPECT_EQ(run.status, r.status) << r.message;
        EXPECT_EQ(firstLine(run.err), "qlptax: " + r.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(WithholdTables, AFileOfGarbageFiguresIsRefusedNamingTheField) {
    TempDir dir;
    const std::string file = dir.file("PRTAX.DAT");
    TaxTableSet set = companySet();
    // Figures that overflowed a 64-bit product and came out negative.
    set.slots[3].brackets[1] = {1000, 2000000000, 2000000000};
    set.slots[3].brackets[2] = {kNoUpperBound, -2000000000, 2000000000};
    set.slots[4].standardDeduction = -5;
    set.slots[1].brackets[1].percent = -1;
    set.socialSecurityRate1 = 2000000000;
    test::writeFile(file, test::fileOf(set));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"3", "--wage", "999999.99", "--period", "daily", file},
         "table WI010681: bracket 1 PERCENT 20000.00000 % is not within 0 to 100 %; the table cannot be worked"},
        {{"4", "--wage", "500", "--federal", "1", file},
         "table AL010291: STD DED -0.05 is below zero; the table cannot be worked"},
        // The federal step of a net-of-federal table names the federal table.
        {{"4", "--wage", "500", file},
         "table FD010392: bracket 1 PERCENT -0.00001 % is not within 0 to 100 %; the table cannot be worked"},
        {{"FICA", "--wage", "500", file},
         "the FICA block of the file: SOC SEC RATE 1 2000000.000 % is not within 0 to 100 %; the table cannot be "
         "worked"},
    };
    for (const auto& c : cases) {
        const CommandRun r = withhold(c.arguments);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.err, "qlptax: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace qlp
