// --withhold: examples worked by hand from the tables' own figures (those the
// tables carry in this file, typed in from their publication), one per wage
// basis and per pay period, to the cent.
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

TaxTable table(const char* name, const char* basis, std::vector<TaxBracket> brackets) {
    TaxTable t;
    t.name = name;
    t.wageBasis = basis;
    for (size_t k = 0; k < brackets.size(); ++k) t.brackets[k + 1] = brackets[k];
    return t;
}

// The federal tables, FICA block and telling examples of the 1992 release.
TaxTableSet companySet() {
    TaxTableSet s;
    s.version = TaxFileVersion::V26;
    s.ficaRate1 = s.ficaRate2 = 7650;
    s.ficaLimit = s.socialSecurityLimit = 5550000;
    s.ficaExtraLimit = 700000;
    s.socialSecurityRate1 = s.socialSecurityRate2 = 6200;
    s.medicareRate1 = s.medicareRate2 = 1450;
    s.medicareLimit = 13020000;
    s.slots[1] =
        table("FD010392: FEDERAL WITHHOLDING - SINGLE", "0",
              {{245000, 0, 0}, {2275000, 0, 1500000}, {4745000, 304500, 2800000}, {kNoUpperBound, 996100, 3100000}});
    s.slots[2] =
        table("FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT", "0",
              {{600000, 0, 0}, {3950000, 0, 1500000}, {7870000, 502500, 2800000}, {kNoUpperBound, 1600100, 3100000}});
    s.slots[1].exemption = s.slots[2].exemption = 230000;
    s.slots[3] = table("AL010291: ALABAMA WITHHOLDING - SINGLE <= 7,500, 0 EXEMP", "1",
                       {{50000, 0, 200000}, {300000, 1000, 400000}, {kNoUpperBound, 11000, 500000}});
    s.slots[3].standardDeduction = 100000;
    s.slots[3].exemption = 30000;
    s.slots[4] = table("AZ010492H: ARIZONA WITHHOLDING (22% RATE)", "4", {{kNoUpperBound, 0, 2200000}});
    s.slots[5] = table("MA010192H: MASSACHUSETTS WITHHOLDING - 0 EXEMP(FULLTIME STUDENT)", "2",
                       {{800000, 0, 0}, {kNoUpperBound, 50000, 595000}});
    s.slots[5].limit = 200000;
    s.slots[5].exemption = 100000;
    s.slots[6] = table("OR010188H: OREGON WITHHOLDING - SINGLE 3 OR MORE EXEMP OR MARRIED", "1",
                       {{286000, 0, 0}, {1300000, 0, 700000}, {kNoUpperBound, 71000, 900000}});
    s.slots[6].amountType = "G";
    s.slots[6].limit = 300000;
    s.slots[6].credit = 9000;
    // Tables of the remaining bases, at a flat 10 %.
    s.slots[7] = table("UT990192H: HALF OF FEDERAL OFF", "1", {{kNoUpperBound, 0, 1000000}});
    s.slots[7].basisPercent = 5000000;
    s.slots[8] = table("XX010192H: NET OF STATE", "3", {{kNoUpperBound, 0, 1000000}});
    s.slots[9] = table("XX020192H: SHARE OF FICA", "5", {{kNoUpperBound, 0, 1000000}});
    s.slots[10] = table("XX030192H: SHARE OF STATE", "6", {{kNoUpperBound, 0, 1000000}});
    s.slots[11] = table("XX040192H: PERCENT TYPE", "0", {{kNoUpperBound, 0, 1000000}});
    s.slots[11].amountType = "1";
    // Gross wages, of which 80 % up to 20,000.00 are taken.
    s.slots[12] = table("XX050192H: SHARE OF GROSS", "0", {{kNoUpperBound, 0, 1000000}});
    s.slots[12].basisPercent = 8000000;
    s.slots[12].limit = 2000000;
    s.tableCount = 12;
    return s;
}

// The Arizona single table in its legacy form, percentages with 3 decimals.
TaxTableSet legacySet() {
    TaxTableSet s = companySet();
    s.version = TaxFileVersion::V25;
    s.slots[3] = table("AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)", "G",
                       {{245000, 0, 0}, {2275000, 0, 3300}, {4745000, 66990, 6160}, {kNoUpperBound, 219142, 6820}});
    s.slots[3].exemption = 230000;
    s.tableCount = 3;
    return s;
}

std::string withheld(const CommandRun& r) {
    const size_t at = r.out.rfind("WITHHELD: ");
    return at == std::string::npos ? r.err : r.out.substr(at, r.out.find('\n', at) - at);
}

TEST(WithholdCommand, MatchesTheHandWorkedExamplesForEveryBasisAndPeriod) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::fileOf(companySet()));
    test::writeFile(dir.file("OLD.DAT"), test::fileOf(legacySet()));
    const std::string file = dir.file("PRTAX.DAT");
    const struct Case {
        const char* worked;
        std::vector<std::string> arguments;
        const char* result;
    } cases[] = {
        // FD01, 1 allowance, 26,000.00 a year: 23,700.00 taxable, 3,045.00 +
        // 28 % of 950.00 = 3,311.00 a year.
        {"weekly: 3,311.00 / 52 = 63.673",
         {"--withhold", "1", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "63.67 weekly"},
        {"biweekly: 3,311.00 / 26 = 127.346",
         {"--withhold", "1", "--wage", "1000", "--period", "biweekly", "--allowances", "1", file},
         "127.35 biweekly"},
        {"semimonthly: 25,999.92 a year, 3,310.9776 / 24 = 137.957",
         {"--withhold", "1", "--wage", "1083.33", "--period", "semimonthly", "--allowances", "1", file},
         "137.96 semimonthly"},
        {"monthly: 26,000.04 a year, 3,311.0112 / 12 = 275.918",
         {"--withhold", "1", "--wage", "2166.67", "--period", "monthly", "--allowances", "1", file},
         "275.92 monthly"},
        {"quarterly: 3,311.00 / 4",
         {"--withhold", "1", "--wage", "6500", "--period", "quarterly", "--allowances", "1", file},
         "827.75 quarterly"},
        {"annual, the default period",
         {"--withhold", "1", "--wage", "26000.00", "--allowances", "1", file},
         "3311.00 annual"},
        // FD02 of the catalogue: 50,000.04 - 4,600.00 = 45,400.04; 5,025.00 +
        // 28 % of 5,900.04 = 6,677.0112; / 12 = 556.418.
        {"FD02 from the catalogue, monthly",
         {"--withhold", "FD02", "--wage", "4166.67", "--period", "monthly", "--allowances", "2"},
         "556.42 monthly"},
        {"FD02 in its first bracket", {"--withhold", "FD02", "--wage", "100", "--period", "weekly"}, "0.00 weekly"},
        // Net of federal: 26,000.00 - 3,311.00 = 22,689.00, less 1,000.00 and
        // 300.00 = 21,389.00; 110.00 + 5 % of 18,389.00 = 1,029.45; / 52.
        {"net of federal (slot 1)",
         {"--withhold", "3", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "19.80 weekly"},
        // Married: federal 15 % of 17,700.00 = 2,655.00; 23,345.00 - 1,300.00
        // = 22,045.00; 110.00 + 5 % of 19,045.00 = 1,062.25; / 52 = 20.428.
        {"net of federal (slot 2)",
         {"--withhold", "3", "--wage", "500", "--period", "weekly", "--allowances", "1", "--married", file},
         "20.43 weekly"},
        // Federal given: 60.00 x 52 = 3,120.00; 22,880.00 - 1,300.00; 110.00 +
        // 5 % of 18,580.00 = 1,039.00; / 52 = 19.981.
        {"net of federal, the amount given",
         {"--withhold", "3", "--wage", "500", "--period", "weekly", "--allowances", "1", "--federal", "60", file},
         "19.98 weekly"},
        // Federal as basis: 22 % of 3,311.00 = 728.42; / 52 = 14.008.
        {"federal",
         {"--withhold", "4", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "14.01 weekly"},
        // Net of FICA: 6.2 % and 1.45 % of 26,000.00 = 1,989.00 (under the
        // 2,000.00 limit); 24,011.00 - 1,000.00; 500.00 + 5.95 % of 15,011.00 =
        // 1,393.1545; / 52 = 26.791.
        {"net of FICA",
         {"--withhold", "5", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "26.79 weekly"},
        // 52,000.00: FICA 3,978.00 capped at the limit 2,000.00; 49,000.00;
        // 500.00 + 5.95 % of 41,000.00 = 2,939.50; / 52 = 56.529.
        {"net of FICA at its limit",
         {"--withhold", "5", "--wage", "1000", "--period", "weekly", "--allowances", "1", file},
         "56.53 weekly"},
        // Federal 3,311.00 capped at 3,000.00: 23,000.00; 710.00 + 9 % of
        // 10,000.00 = 1,610.00, less the credit 90.00 = 1,520.00; / 52 = 29.231.
        {"net of federal with a limit and a credit",
         {"--withhold", "6", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "29.23 weekly"},
        // Half of the federal 3,311.00 off: 24,344.50 at 10 % = 2,434.45; / 52 = 46.816.
        {"net of a share of federal",
         {"--withhold", "7", "--wage", "500", "--period", "weekly", "--allowances", "1", file},
         "46.82 weekly"},
        // 26,000.00 - 20.00 x 52 = 24,960.00 at 10 % = 2,496.00; / 52.
        {"net of state",
         {"--withhold", "8", "--wage", "500", "--period", "weekly", "--state", "20", file},
         "48.00 weekly"},
        // 10 % of 1,989.00 = 198.90; / 52 = 3.825, half up.
        {"FICA as basis", {"--withhold", "9", "--wage", "500", "--period", "weekly", file}, "3.83 weekly"},
        // 10 % of 1,040.00 = 104.00; / 52.
        {"state as basis",
         {"--withhold", "10", "--wage", "500", "--period", "weekly", "--state", "20", file},
         "2.00 weekly"},
        // 80 % of 26,000.00 = 20,800.00, capped at 20,000.00; 10 % = 2,000.00; / 52 = 38.462.
        {"a share of gross wages with a limit",
         {"--withhold", "12", "--wage", "500", "--period", "weekly", file},
         "38.46 weekly"},
        // 80 % of 13,000.00 = 10,400.00 under the limit; 10 % = 1,040.00; / 52.
        {"a share of gross wages under its limit",
         {"--withhold", "12", "--wage", "250", "--period", "weekly", file},
         "20.00 weekly"},
        // Legacy percentages: 669.90 + 6.16 % of 950.00 = 728.42; / 52.
        {"a legacy table",
         {"--withhold", "3", "--wage", "500", "--period", "weekly", "--allowances", "1", dir.file("OLD.DAT")},
         "14.01 weekly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worked);
        const CommandRun r = test::runCommand(c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(withheld(r), std::string("WITHHELD: ") + c.result) << r.out;
    }
}

TEST(WithholdCommand, PrintsEachStepAndWhatItCannotWorkOut) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::fileOf(companySet()));
    const CommandRun fd01 =
        test::runCommand({"--withhold", "FD01", "--wage", "500", "--period", "weekly", "--allowances", "1"});
    EXPECT_EQ(fd01.out,
              "FD010392: FEDERAL WITHHOLDING - SINGLE (the catalogue)\n"
              "Tables of the 1992 catalogue (release 92.06.00, June, 1992).\n"
              "A check of the table, not a payroll: the payroll programs of the package are what withhold.\n"
              "1. wage made annual: 500.00 weekly x 52 = 26000.00\n"
              "2. wage basis GROSS: the annual wage, 26000.00\n"
              "3. less STD DED 0.00 and 1 x EXEMP 2300.00 = 2300.00, not below zero: 23700.00\n"
              "4. bracket 3: over 22750.00 but not over 47450.00\n"
              "5. 3045.00 + 28.00000 % of (23700.00 - 22750.00) = 3045.00 + 266.00 = 3311.00 a year\n"
              "6. less CREDIT 0.00, not below zero: 3311.00 a year\n"
              "7. made weekly: 3311.00 / 52, rounded to the cent = 63.67\n"
              "WITHHELD: 63.67 weekly\n");

    // The federal amount is its own step; the limit and the type say how they were used.
    const CommandRun oregon =
        test::runCommand({"--withhold", "6", "--wage", "500", "--period", "weekly", dir.file("PRTAX.DAT")});
    EXPECT_NE(
        oregon.out.find("  federal amount, from FD010392: FEDERAL WITHHOLDING - SINGLE:\n    1. wage made annual:"),
        std::string::npos)
        << oregon.out;
    EXPECT_NE(oregon.out.find("LIMIT 3000.00 (taken as the most used): 3000.00; 26000.00 - 3000.00 = 23000.00"),
              std::string::npos)
        << oregon.out;
    const CommandRun percent = test::runCommand({"--withhold", "11", "--wage", "500", dir.file("PRTAX.DAT")});
    EXPECT_NE(percent.out.find("TYPE % (percent): the brackets were used as for a $ table"), std::string::npos)
        << percent.out;

    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } refusals[] = {
        {{"--withhold", "8", "--wage", "500", dir.file("PRTAX.DAT")},
         1,
         "the table's wage basis needs the state amount: give it with --state AMOUNT"},
        {{"--withhold", "ZZ01", "--wage", "500"},
         1,
         "no table ZZ01 in the catalogue for a company of the current layout; a table only the legacy layout holds "
         "is reached with --company-version V25"},
        {{"--withhold", "13", "--wage", "500", dir.file("PRTAX.DAT")}, 1, "slot 13 of the file holds no table"},
        {{"--withhold", "FD01", "--wage", "5.001"},
         2,
         "--wage takes an amount from 0 to 999999.99 (at most two decimals), not '5.001'"},
        {{"--withhold", "FD01", "--wage", "5", "--period", "fortnightly"},
         2,
         "--period takes daily, weekly, biweekly, semimonthly, monthly, quarterly or annual, not 'fortnightly'"},
        {{"--withhold", "FD01"}, 2, "--withhold needs --wage AMOUNT, e.g. --wage 500.00"},
        {{"--withhold", "FD01", "--wage", "5", "--into", "X"}, 2, "--into goes with --import, not --withhold"},
    };
    for (const auto& r : refusals) {
        const CommandRun run = test::runCommand(r.arguments);
        EXPECT_EQ(run.status, r.status) << r.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "qlptax: " + r.message);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace qlp
