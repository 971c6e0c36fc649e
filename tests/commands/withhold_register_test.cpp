// --withhold-file: a generated register of valid and bad rows gives one
// result per valid row, equal to --withhold of the same inputs, and one
// message per bad row with its line; a register that cannot be used
// replaces no results.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/authoring_fixtures.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;
using test::TempDir;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string fileText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readFile(path);
    return {bytes.begin(), bytes.end()};
}

struct Row {
    std::string table, wage, period, allowances, status;
};

TEST(WithholdRegister, EachRowIsTheSingleRunAndEachBadRowIsTold) {
    TempDir dir;
    const std::string company = dir.file("PRTAX.DAT");
    test::writeFile(company, test::fileOf(test::cleanSet(TaxFileVersion::V26, {"AL01", "WI01", "CO02"})));
    // Tables of every kind: a jurisdiction and status, keys, a whole code,
    // a net-of-federal table (its federal amount), the FICA block; of the
    // company file, its slots, keys and codes.
    const std::vector<Row> ofCatalogue = {
        {"FD", "", "", "", "married"}, {"FD01", "", "", "2", ""}, {"FD02", "", "", "", ""},
        {"AL01", "", "", "1", ""},     {"WI01", "", "", "3", ""}, {"CT010192", "", "", "", ""},
        {"CO", "", "", "", "single"},  {"FICA", "", "", "", ""},
    };
    const std::vector<Row> ofFile = {
        {"1", "", "", "2", ""}, {"2", "", "", "", ""},        {"FD01", "", "", "1", ""}, {"AL01", "", "", "1", ""},
        {"4", "", "", "3", ""}, {"CO020192", "", "", "", ""}, {"FICA", "", "", "", ""},
    };
    const std::vector<std::string> periods = {"daily", "weekly", "biweekly", "semimonthly", "monthly", "annual"};
    // Bad rows, each with the field its message names.
    const std::map<int, std::pair<std::string, std::string>> bad = {
        {7, {"9,FD01,12.345,weekly,,", "wage"}},
        {12, {"9,ZZ01,500,weekly,,", "table"}},
        {20, {"9,FD01,500", "row"}},
        {33, {"9,FD01,500,fortnightly,,", "period"}},
        {41, {"9,FICA,500,weekly,1,", "allowances"}},
        {50, {"\"9,FD01,500,weekly,,", "row"}},
        {58, {"9,,500,weekly,,", "table"}},
        {66, {"9,FD01,500,weekly,,widowed", "status"}},
    };
    // The results file is replaced whole.
    test::writeFile(dir.file("RESULTS.csv"), std::string("old results\n"));

    for (const std::string& file : {std::string(), company}) {
        SCOPED_TRACE(file.empty() ? "the catalogue" : "the company file");
        const std::vector<Row>& kinds = file.empty() ? ofCatalogue : ofFile;
        std::string text = "id,table,wage,period,allowances,status\n";
        std::vector<std::pair<int, Row>> good;
        unsigned seed = 7;
        for (int line = 2; line <= 90; ++line) {
            if (const auto it = bad.find(line); it != bad.end()) {
                text += it->second.first + "\n";
                continue;
            }
            seed = seed * 1103515245 + 12345;
            Row row = kinds[(seed >> 8) % kinds.size()];
            row.wage = std::to_string(seed % 400000 / 100) + "." + std::to_string(10 + seed % 90);
            row.period = periods[(seed >> 12) % periods.size()];
            text += "E" + std::to_string(line) + "," + row.table + "," + row.wage + "," + row.period + "," +
                    row.allowances + "," + row.status + "\n";
            good.emplace_back(line, row);
        }
        test::writeFile(dir.file("EMPLOYEES.csv"), text);
        std::vector<std::string> arguments = {"--withhold-file", dir.file("EMPLOYEES.csv"), "--output",
                                              dir.file("RESULTS.csv")};
        if (!file.empty()) arguments.push_back(file);
        const CommandRun r = test::runCommand(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> messages = linesOf(r.err);
        ASSERT_EQ(messages.size(), bad.size() + 1) << r.err;
        size_t k = 0;
        for (const auto& [line, row] : bad) {
            EXPECT_EQ(messages[k++].rfind("qlptax: " + dir.file("EMPLOYEES.csv") + ": line " + std::to_string(line) +
                                              ", " + row.second + ": ",
                                          0),
                      0u)
                << r.err;
        }
        EXPECT_EQ(messages.back(), "qlptax: " + dir.file("EMPLOYEES.csv") + ": 8 bad rows, left out of the results");

        const std::vector<std::string> results = linesOf(fileText(dir.file("RESULTS.csv")));
        ASSERT_EQ(results.size(), good.size() + 1);
        EXPECT_EQ(results[0], "id,table,withheld,federal,fica,state");
        for (size_t i = 0; i < good.size(); ++i) {
            const auto& [line, row] = good[i];
            std::vector<std::string> single = {"--withhold", row.table, "--wage", row.wage, "--period", row.period};
            if (!row.allowances.empty()) single.insert(single.end(), {"--allowances", row.allowances});
            if (!row.status.empty()) single.insert(single.end(), {"--status", row.status});
            if (!file.empty()) single.push_back(file);
            const CommandRun one = test::runCommand(single);
            ASSERT_EQ(one.status, 0) << one.err;
            const std::string title = one.out.substr(0, one.out.find(' '));
            const std::string code = title == "FICA" ? "FICA" : title.substr(0, title.find(':'));
            const size_t at = one.out.rfind("WITHHELD: ") + 10;
            const std::string amount = one.out.substr(at, one.out.find(' ', at) - at);
            std::vector<std::string> fields;
            std::istringstream cells(results[i + 1]);
            for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
            fields.resize(6);
            EXPECT_EQ(fields[0] + "," + fields[1] + "," + fields[2],
                      "E" + std::to_string(line) + "," + code + "," + amount);
            // A net-of-federal table shows the federal amount it used.
            EXPECT_EQ(fields[3].empty(), row.table != "AL01") << results[i + 1];
            EXPECT_TRUE(fields[4].empty() && fields[5].empty()) << results[i + 1];
        }
    }
}

TEST(WithholdRegister, ARegisterThatCannotBeUsedReplacesNoResults) {
    TempDir dir;
    test::writeFile(dir.file("RESULTS.csv"), std::string("old results\n"));
    const struct {
        std::string employees;
        std::string message;
    } cases[] = {
        {"id,table,wage,period,salary\n", "the heading's column 'salary' is not known"},
        {"id,table,wage\n", "the heading has no column 'period'"},
        {"id,table,wage,period,wage\n", "the heading names the column 'wage' twice"},
        {"", "no heading row"},
    };
    for (const auto& c : cases) {
        test::writeFile(dir.file("EMPLOYEES.csv"), c.employees);
        const CommandRun r =
            test::runCommand({"--withhold-file", dir.file("EMPLOYEES.csv"), "--output", dir.file("RESULTS.csv")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qlptax: " + dir.file("EMPLOYEES.csv") + ": " + c.message + "\n");
        EXPECT_EQ(fileText(dir.file("RESULTS.csv")), "old results\n");
    }
    const CommandRun missing = test::runCommand({"--withhold-file", dir.file("NONE.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "qlptax: " + dir.file("NONE.csv") + ": cannot read it: no such file\n");

    // Every row good, in any column order, quotes and CR LF: status 0.
    test::writeFile(
        dir.file("EMPLOYEES.csv"),
        std::string("period,wage,id,table\r\nweekly,500,\"Doe, \"\"J\"\"\",FD01\r\n\r\nweekly,500,2,FICA\r\n"));
    const CommandRun good = test::runCommand({"--withhold-file", dir.file("EMPLOYEES.csv")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out,
              "id,table,withheld,federal,fica,state\n\"Doe, \"\"J\"\"\",FD010392,76.06,,,\n2,FICA,38.25,,,\n");
}

}  // namespace
}  // namespace qlp
