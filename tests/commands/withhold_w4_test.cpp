// --withhold for a Form W-4 of 2020 or later with the 2026 update: each
// filing status with and without the Step 2 checkbox, each input of the
// form, worked by hand from IRS Publication 15-T (2026), Worksheet 1A (the
// percentage method for automated payroll systems), in exact decimals:
//   1c wage x periods, 1e = 1c + 4(a), 1i = 1e - (4(b) + 1g) not below zero;
//   2g = C + (1i - A) x D of the annual schedule's row; 2h = 2g / periods;
//   3c = 2h - Step 3 / periods, not below zero; 4b = 3c + 4(c), to the cent.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "commands/withhold_steps_check.h"
#include "taxdata/catalogue_file.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;

// The 2026 update as a catalogue in use.
CommandRun withhold2026(std::vector<std::string> arguments) {
    static const std::vector<uint8_t> text = test::readFile(std::string(QLPTAX_SOURCE_DIR) + "/data/updates/2026.dat");
    static const CatalogueFile update(std::string(text.begin(), text.end()));
    arguments.insert(arguments.begin(), "--withhold");
    std::ostringstream out, err;
    const int status = runTableCommand(arguments, out, err, update.source());
    return {status, out.str(), err.str()};
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string withheld(const CommandRun& r) {
    const size_t at = r.out.rfind("WITHHELD: ");
    return at == std::string::npos ? "" : r.out.substr(at + 10, r.out.find('\n', at) - at - 10);
}

TEST(WithholdW4From2020, MatchesWorksheet1AWorkedByHand) {
    const struct Case {
        const char* worked;
        std::vector<std::string> arguments;
        const char* table;
        const char* result;
    } cases[] = {
        {"1i 52,000 - 8,600 = 43,400; 2g 1,240 + 12 % of 23,500 = 4,060; 2h / 52 = 78.077",
         {"FD", "--wage", "1000", "--period", "weekly"},
         "FD030126",
         "78.08 weekly"},
        {"39,000 + 2,000 - (1,000 + 8,600) = 31,400; 1,240 + 12 % of 11,500 = 2,620; 100.769 - 76.923 + 25 = 48.846",
         {"FD", "--status", "single", "--wage", "1500", "--period", "biweekly", "--other-income", "2000",
          "--deductions", "1000", "--credits", "2000", "--extra", "25"},
         "FD030126",
         "48.85 biweekly"},
        {"39,000, no 1g; 2,900 + 22 % of 5,750 = 4,165; / 26 = 160.192",
         {"FD", "--step2", "--wage", "1500", "--period", "biweekly"},
         "FD040126",
         "160.19 biweekly"},
        {"72,000 - 500 = 71,500; 8,983 + 24 % of 10,600 = 11,527; 480.292 - 20.833 + 10 = 469.458",
         {"FD", "--step2", "--wage", "3000", "--period", "semimonthly", "--deductions", "500", "--credits", "500",
          "--extra", "10"},
         "FD040126",
         "469.46 semimonthly"},
        {"65,000 - 12,900 = 52,100; 2,480 + 12 % of 8,000 = 3,440; / 26 = 132.308",
         {"FD", "--status", "married", "--wage", "2500", "--period", "biweekly"},
         "FD050126",
         "132.31 biweekly"},
        {"72,000 + 1,200 - 15,900 = 57,300; 2,480 + 12 % of 13,200 = 4,064; 338.667 - 333.333 = 5.333",
         {"FD", "--status", "married", "--wage", "6000", "--period", "monthly", "--other-income", "1200",
          "--deductions", "3000", "--credits", "4000"},
         "FD050126",
         "5.33 monthly"},
        {"65,000, no 1g; 1,240 + 12 % of 36,500 = 5,620; / 26 = 216.154",
         {"FD", "--status", "married", "--step2", "--wage", "2500", "--period", "biweekly"},
         "FD060126",
         "216.15 biweekly"},
        {"41,600; 1,240 + 12 % of 13,100 = 2,812; 54.077 - 48.077 + 15 = 21.000",
         {"FD", "--status", "married", "--step2", "--wage", "800", "--period", "weekly", "--credits", "2500", "--extra",
          "15"},
         "FD060126",
         "21.00 weekly"},
        {"46,800 - 8,600 = 38,200; 1,770 + 12 % of 4,950 = 2,364; / 52 = 45.462",
         {"FD", "--status", "head", "--wage", "900", "--period", "weekly"},
         "FD070126",
         "45.46 weekly"},
        {"48,000 + 5,000 - 8,600 = 44,400; 1,770 + 12 % of 11,150 = 3,108; 259 - 166.667 + 50 = 142.333",
         {"FD", "--status", "head", "--wage", "4000", "--period", "monthly", "--other-income", "5000", "--credits",
          "2000", "--extra", "50"},
         "FD070126",
         "142.33 monthly"},
        {"52,000, no 1g; 3,870 + 22 % of 6,200 = 5,234; / 26 = 201.308",
         {"FD", "--status", "head", "--step2", "--wage", "2000", "--period", "biweekly"},
         "FD080126",
         "201.31 biweekly"},
        {"78,000 - 2,000 = 76,000; 8,077.50 + 24 % of 11,075 = 10,735.50; / 260 + 5 = 46.290",
         {"FD", "--status", "head", "--step2", "--wage", "300", "--period", "daily", "--deductions", "2000", "--extra",
          "5"},
         "FD080126",
         "46.29 daily"},
        // The table named by its code is the same table.
        {"FD05 by its key", {"FD05", "--wage", "2500", "--period", "biweekly"}, "FD050126", "132.31 biweekly"},
        {"FD080126 by its code",
         {"FD080126", "--wage", "2000", "--period", "biweekly", "--w4", "2020"},
         "FD080126",
         "201.31 biweekly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worked);
        const CommandRun r = withhold2026(c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(firstLine(r.out).substr(0, 8), c.table) << r.out;
        EXPECT_EQ(withheld(r), c.result) << r.out;
        EXPECT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
    }
}

TEST(WithholdW4From2020, TheFormChoosesTheTableAndItsInputs) {
    // A catalogue of 2020 or later takes the 2020 form unless told.
    EXPECT_EQ(firstLine(withhold2026({"FD", "--wage", "100"}).out).substr(0, 8), "FD030126");
    EXPECT_EQ(firstLine(withhold2026({"FD", "--w4", "2019", "--married", "--wage", "100"}).out).substr(0, 8),
              "FD020126");
    // The 1992 catalogue has the 2019 form alone.
    EXPECT_EQ(firstLine(test::runCommand({"--withhold", "FD", "--wage", "100"}).out).substr(0, 8), "FD010392");

    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refusals[] = {
        {{"FD", "--wage", "100", "--allowances", "2"},
         "--allowances goes with a Form W-4 of 2019 or earlier; FD030126 serves one of 2020 or later"},
        {{"FD", "--w4", "2019", "--wage", "100", "--credits", "2000"},
         "--credits goes with a Form W-4 of 2020 or later; FD010126 serves one of 2019 or earlier"},
        {{"FD01", "--wage", "100", "--step2"}, "FD010126 is not a table for the Step 2 checkbox (--step2)"},
        {{"FD03", "--wage", "100", "--step2"}, "FD030126 is not a table for the Step 2 checkbox (--step2)"},
        {{"FD04", "--wage", "100", "--status", "head"},
         "FD040126 is not a table for head; the federal jurisdiction with the status chooses one: --withhold FD "
         "--status head"},
        {{"FD03", "--wage", "100", "--w4", "2019"}, "FD030126 serves a Form W-4 of 2020 or later, not --w4 2019"},
    };
    for (const auto& r : refusals) {
        const CommandRun run = withhold2026(r.arguments);
        EXPECT_EQ(run.status, 2) << r.message;
        EXPECT_EQ(firstLine(run.err).substr(0, 8 + r.message.size()), "qlptax: " + r.message) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(WithholdW4From2020, FicaWithTheAdditionalMedicare) {
    // Publication 15 (2026): 6.2 % up to 184,500.00, 1.45 % of all wages,
    // 0.9 % more of the year's wages over 200,000.00.
    const struct {
        std::vector<std::string> arguments;
        const char* result;
    } cases[] = {
        {{"FICA", "--wage", "1000", "--period", "weekly"}, "76.50 weekly"},
        // 310.00 on the 5,000.00 left under the wage base and 145.00; then
        // 0 and 145.00 with 0.9 % of the 5,000.00 and of all 10,000.00 over 200,000.00.
        {{"FICA", "--wage", "10000", "--period", "weekly", "--year-to-date", "179500"}, "455.00 weekly"},
        {{"FICA", "--wage", "10000", "--period", "weekly", "--year-to-date", "195000"}, "190.00 weekly"},
        {{"FICA", "--wage", "10000", "--period", "weekly", "--year-to-date", "250000"}, "235.00 weekly"},
    };
    for (const auto& c : cases) {
        const CommandRun r = withhold2026(c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(withheld(r), c.result) << r.out;
        EXPECT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
    }
}

TEST(WithholdW4From2020, ATableOfWholeDollarsRoundsOnceToTheDollar) {
    // Missouri (2026), whole dollars: 52,000.00 - 16,100.00 = 35,900.00;
    // 263.00 + 4.7 % of 26,464.00 = 1,506.808; / 52 = 28.977, to the dollar 29.
    const CommandRun r = withhold2026({"MO", "--status", "single", "--wage", "1000", "--period", "weekly"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(firstLine(r.out).substr(0, 8), "MO010126");
    EXPECT_NE(r.out.find("made weekly: 1506.808 / 52, rounded to the whole dollar = 29.00\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(withheld(r), "29.00 weekly");
    EXPECT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
}

}  // namespace
}  // namespace qlp
