// --withhold with a table's SECOND ALLOWANCE and ALLOWANCE CREDIT rules: a
// catalogue made from the 2026 update whose Idaho single table (annual wage
// less STD DED 16,100.00, then 5.3 %) is given a second allowance of
// 1,000.00 and a credit of 40.00 per allowance, in place of its whole-dollar
// rounding. Each case is worked by hand in exact decimals.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "commands/withhold_steps_check.h"
#include "taxdata/catalogue_file.h"
#include "taxdata/table_rules.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;

std::string fixtureText() {
    const std::vector<uint8_t> bytes = test::readFile(std::string(QLPTAX_SOURCE_DIR) + "/data/updates/2026.dat");
    const std::string update(bytes.begin(), bytes.end());
    const int line = test::lineOf(update, "\"ID010726\" 3", "\"TABLE RULES:\"");
    EXPECT_GT(line, 0);
    return test::withLine(update, line,
                          "\"ID010726\" 4 \"STATUS=SINGLE\" \"STATUS=HEAD\" \"SECOND ALLOWANCE=100000\" "
                          "\"ALLOWANCE CREDIT=4000\"");
}

CommandRun run(std::vector<std::string> arguments) {
    static const std::string text = fixtureText();
    static const CatalogueFile catalogue(text);
    std::ostringstream out, err;
    const int status = runTableCommand(arguments, out, err, catalogue.source());
    return {status, out.str(), err.str()};
}

std::string withheld(const CommandRun& r) {
    const size_t at = r.out.rfind("WITHHELD: ");
    return at == std::string::npos ? "" : r.out.substr(at + 10, r.out.find('\n', at) - at - 10);
}

TEST(WithholdAllowanceRules, TakesTheSecondAllowancesAndTheCreditPerAllowance) {
    const struct Case {
        const char* worked;
        std::vector<std::string> arguments;
        const char* result;
    } cases[] = {
        {"52,000 - 16,100 = 35,900; 5.3 % = 1,902.70; / 52 = 36.590",
         {"--wage", "1000", "--period", "weekly"},
         "36.59 weekly"},
        {"zero counts: nothing more comes off",
         {"--wage", "1000", "--period", "weekly", "--allowances", "0", "--second-allowances", "0"},
         "36.59 weekly"},
        {"35,900 - 2 x 1,000 = 33,900; 5.3 % = 1,796.70; / 52 = 34.551",
         {"--wage", "1000", "--period", "weekly", "--second-allowances", "2"},
         "34.55 weekly"},
        {"1,796.70 - 3 x 40 = 1,676.70; / 52 = 32.244",
         {"--wage", "1000", "--period", "weekly", "--second-allowances", "2", "--allowances", "3"},
         "32.24 weekly"},
        {"16,640 - 16,100 = 540; 5.3 % = 28.62; less 1 x 40, not below zero: 0",
         {"--wage", "320", "--period", "weekly", "--allowances", "1"},
         "0.00 weekly"},
        {"540 less 1 x 1,000, not below zero: 0",
         {"--wage", "320", "--period", "weekly", "--second-allowances", "1"},
         "0.00 weekly"},
        {"1,500 x 24 = 36,000 - 16,100 - 1,000 = 18,900; 5.3 % = 1,001.70 - 80 = 921.70; / 24 = 38.404",
         {"--wage", "1500", "--period", "semimonthly", "--second-allowances", "1", "--allowances", "2"},
         "38.40 semimonthly"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--withhold", "ID010726"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CommandRun r = run(arguments);
        SCOPED_TRACE(c.worked);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(withheld(r), c.result) << r.out;
        EXPECT_EQ(test::redoPrintedSteps(r.out), "") << r.out;
    }
    // Each rule is a step of its own, with its arithmetic.
    const CommandRun r = run({"--withhold", "ID010726", "--wage", "1000", "--period", "weekly", "--second-allowances",
                              "2", "--allowances", "3"});
    EXPECT_NE(r.out.find("less 2 x SECOND ALLOWANCE 1000.00 = 2000.00, not below zero: 33900.00"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("less 3 x ALLOWANCE CREDIT 40.00 = 120.00 a year, not below zero: 1676.70"), std::string::npos)
        << r.out;
    // A figure of either step changed is found by redoing the steps.
    for (const std::string figure :
         {"= 2000.00, not below zero: 33900.00", "= 120.00 a year, not below zero: 1676.70"}) {
        std::string changed = r.out;
        const size_t at = changed.find(figure);
        ASSERT_NE(at, std::string::npos) << figure;
        changed[at + figure.size() - 1] = '1';
        EXPECT_NE(test::redoPrintedSteps(changed), "") << changed;
    }
    // A table without the rules prints neither step.
    const CommandRun plain = run({"--withhold", "MI01", "--wage", "1000", "--period", "weekly", "--allowances", "1"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("SECOND ALLOWANCE"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("ALLOWANCE CREDIT"), std::string::npos) << plain.out;
}

TEST(WithholdAllowanceRules, SecondAllowancesGoOnlyWithATableThatHasThem) {
    const CommandRun mi = run({"--withhold", "MI01", "--wage", "1000", "--second-allowances", "1"});
    EXPECT_EQ(mi.status, 2);
    EXPECT_NE(mi.err.find("--second-allowances goes with a table that has a second kind of allowance; MI010126"),
              std::string::npos)
        << mi.err;
    EXPECT_EQ(mi.out, "");
    const CommandRun fica = run({"--withhold", "FICA", "--wage", "1000", "--second-allowances", "1"});
    EXPECT_EQ(fica.status, 2);
    EXPECT_NE(fica.err.find("--second-allowances does not apply to the FICA block"), std::string::npos) << fica.err;
    const CommandRun bad = run({"--withhold", "ID010726", "--wage", "1000", "--second-allowances", "100"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--second-allowances takes a number from 0 to 99"), std::string::npos) << bad.err;
}

TEST(WithholdAllowanceRules, ARegisterHasASecondAllowancesColumn) {
    test::TempDir dir;
    test::writeFile(dir.file("EMPLOYEES.csv"),
                    "id,table,wage,period,allowances,second-allowances\n"
                    "E1,ID010726,1000,weekly,3,2\n"
                    "E2,MI01,1000,weekly,1,1\n"
                    "E3,ID010726,1000,weekly,,\n");
    const CommandRun r = run({"--withhold-file", dir.file("EMPLOYEES.csv"), "--output", dir.file("RESULTS.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3, second-allowances: "), std::string::npos) << r.err;
    const std::vector<uint8_t> results = test::readFile(dir.file("RESULTS.csv"));
    const std::string text(results.begin(), results.end());
    EXPECT_NE(text.find("E1,ID010726,32.24"), std::string::npos) << text;
    EXPECT_NE(text.find("E3,ID010726,36.59"), std::string::npos) << text;
    EXPECT_EQ(text.find("E2"), std::string::npos) << text;
}

TEST(WithholdAllowanceRules, TheRulesAreReadAndKeepTheTableOutOfTheLists) {
    const std::string text = fixtureText();
    const CatalogueFile catalogue(text);
    const CatalogueRules rules = catalogueRules(catalogue.source());
    const TableRules* id = rules.find("ID010726");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->secondAllowance, std::optional<int32_t>(100000));
    EXPECT_EQ(id->allowanceCredit, std::optional<int32_t>(4000));
    EXPECT_FALSE(id->roundDollar);

    const int idLine = test::lineOf(text, "\"ID010726\" 4", "\"TABLE RULES:\"");
    const struct {
        int line;
        std::string replacement;
        std::string reason;
    } cases[] = {
        {idLine, "\"ID010726\" 1 \"SECOND ALLOWANCE=1,000\"",
         "SECOND ALLOWANCE=1,000: the amount must be 0 to 99999999"},
        {idLine, "\"ID010726\" 1 \"ALLOWANCE CREDIT=-40\"", "ALLOWANCE CREDIT=-40: the amount must be 0 to 99999999"},
        {idLine, "\"ID010726\" 1 \"ALLOWANCE CREDIT=\"", "ALLOWANCE CREDIT=: the amount must be 0 to 99999999"},
        {idLine, "\"ID010726\" 1 \"SECOND ALLOWANCES=100000\"", "unknown table rule SECOND ALLOWANCES=100000"},
    };
    for (const auto& c : cases) {
        try {
            const CatalogueFile refused(test::withLine(text, c.line, c.replacement));
            ADD_FAILURE() << "accepted: " << c.replacement;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line) + ": " + c.reason), std::string::npos)
                << e.what();
        }
    }
    // A listed table (Michigan's) given either rule: the session would
    // install it without the rule, so the catalogue is refused.
    for (const char* rule : {"SECOND ALLOWANCE=100000", "ALLOWANCE CREDIT=4000"}) {
        const std::string entry = "\"MI010126\" 1 \"" + std::string(rule) + "\"";
        std::string changed = text;
        const std::string head = "\"TABLE RULES:\"\n";
        const size_t at = changed.find(head);
        ASSERT_NE(at, std::string::npos);
        const size_t countEnd = changed.find('\n', at + head.size());
        const int count = std::stoi(changed.substr(at + head.size(), countEnd - at - head.size()));
        changed.replace(at + head.size(), countEnd - at - head.size(), std::to_string(count + 1) + "\n" + entry);
        try {
            const CatalogueFile refused(changed);
            ADD_FAILURE() << "accepted: " << entry;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("MI010126: a table for a 2020 Form W-4 or with ROUND=DOLLAR, SECOND "
                                                 "ALLOWANCE or ALLOWANCE CREDIT is in no lookup or catalogue list"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace qlp
