// The figures of the built-in tables against the rules they are built by,
// and the source notes that the data file keeps beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {
namespace {

struct Bracket {
    int64_t notOver, amount, percent;
};
struct Table {
    std::string code;  // "AZ010492H"
    std::string key;   // "AZ01H" for an "H" table, else "AZ01"
    int32_t standardDeduction = 0;
    std::vector<Bracket> brackets;
};

// Reads the table at a position of the built-in data as it is stored.
Table readTable(size_t position) {
    DataCursor cursor(BuiltInData::instance(), position);
    Table t;
    const std::string name = cursor.readText();
    t.code = name.substr(0, name.find(':'));
    t.key = t.code.substr(0, 4) + (t.code.size() == 9 ? "H" : "");
    cursor.readText();    // basis
    cursor.readNumber();  // basis percent
    cursor.readText();    // amount type
    cursor.readNumber();  // limit
    t.standardDeduction = cursor.readNumber();
    cursor.readNumber();  // exemption
    cursor.readNumber();  // credit
    for (int k = 1; k <= kMaxBrackets; ++k) {
        const int64_t notOver = cursor.readNumber(), amount = cursor.readNumber(), percent = cursor.readNumber();
        t.brackets.push_back({notOver, amount, percent});
        if (notOver == kNoUpperBound) break;
    }
    return t;
}

std::vector<Table> allTables() {
    const CatalogueIndex& index = catalogueIndex();
    std::vector<Table> tables = {readTable(index.federalTables[0]), readTable(index.federalTables[1])};
    for (size_t position : index.stateTables) tables.push_back(readTable(position));
    return tables;
}

// One paragraph of the data file: its comment joined into one line, and the
// codes of the tables that follow it.
struct Block {
    std::string comment;
    std::vector<std::string> codes;
};

std::vector<Block> dataFileBlocks() {
    std::ifstream in(std::string(QLPTAX_SOURCE_DIR) + "/data/builtin.dat");
    EXPECT_TRUE(in);
    const std::regex tableName(R"re(^"([A-Z]{2}\d{6}H?): )re");
    std::vector<Block> blocks;
    bool inComment = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            if (!inComment) blocks.push_back({});
            blocks.back().comment += line.substr(line.size() > 1 ? 2 : 1) + " ";
            inComment = true;
            continue;
        }
        if (!line.empty()) inComment = false;
        std::smatch m;
        if (!blocks.empty() && std::regex_search(line, m, tableName)) blocks.back().codes.push_back(m[1]);
    }
    return blocks;
}

// "OR01H" or "CT01-CT44" from a "Not cumulative:" note, as table keys.
std::set<std::string> expandKeys(const std::string& list) {
    std::set<std::string> keys;
    const std::regex item(R"(([A-Z]{2})(\d{2})(H?)(?:-[A-Z]{2}(\d{2})H?)?)");
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
        const std::smatch& m = *it;
        const int from = std::stoi(m[2]), to = m[4].matched ? std::stoi(m[4]) : from;
        for (int k = from; k <= to; ++k) keys.insert(m[1].str() + (k < 10 ? "0" : "") + std::to_string(k) + m[3].str());
    }
    return keys;
}

// Amount withheld at the top of a bracket: its width at its rate, in cents,
// rounded half up.
int64_t bracketTax(int64_t width, int64_t percent) { return (width * percent * 2 + 10'000'000) / 20'000'000; }

TEST(BuiltInFigures, AmountsWithheldAccumulateFromTheBrackets) {
    const std::vector<Table> tables = allTables();
    std::set<std::string> keys;
    for (const Table& t : tables) keys.insert(t.key);

    // Tables whose amounts follow another rule are named in the data.
    std::set<std::string> exceptions;
    const std::regex note(R"(Not cumulative: ((?:[A-Z]{2}\d{2}H?(?:-[A-Z]{2}\d{2}H?)?(?:, )?)+))");
    for (const Block& block : dataFileBlocks()) {
        for (std::sregex_iterator it(block.comment.begin(), block.comment.end(), note), end; it != end; ++it)
            for (const std::string& key : expandKeys((*it)[1])) {
                EXPECT_TRUE(keys.count(key)) << "the data names " << key << " as not cumulative, but there is no such table";
                exceptions.insert(key);
            }
    }
    ASSERT_FALSE(exceptions.empty());

    int checked = 0;
    for (const Table& t : tables) {
        if (exceptions.count(t.key)) continue;
        SCOPED_TRACE(t.code);
        ++checked;
        // The first amount is nothing, or a credit taken off.
        EXPECT_LE(t.brackets[0].amount, 0);
        int64_t lower = 0;
        for (size_t k = 1; k < t.brackets.size(); ++k) {
            const Bracket& below = t.brackets[k - 1];
            EXPECT_EQ(t.brackets[k].amount, below.amount + bracketTax(below.notOver - lower, below.percent)) << "bracket " << k + 1;
            lower = below.notOver;
        }
    }
    EXPECT_GT(checked, 150);
}

TEST(BuiltInFigures, EveryJurisdictionThatTaxesWagesNamesItsSource) {
    std::set<std::string> jurisdictions, unsourced;
    for (const Block& block : dataFileBlocks()) {
        if (block.codes.empty() || block.codes.front().starts_with("FD")) continue;
        const std::string jurisdiction = block.comment.substr(0, block.comment.find(':'));
        if (jurisdiction.ends_with(", legacy form")) continue;
        bool withholds = false;
        for (const std::string& code : block.codes) withholds |= code.substr(4, 4) != "0000";
        if (!withholds) continue;
        SCOPED_TRACE(jurisdiction);
        jurisdictions.insert(jurisdiction);
        if (block.comment.find("Source: ") == std::string::npos) {
            unsourced.insert(jurisdiction);
            EXPECT_NE(block.comment.find("reconstructed, as "), std::string::npos) << "a reconstruction without its reason";
        }
    }
    EXPECT_EQ(jurisdictions.size(), 45u);  // the states, DC, Puerto Rico, New York City and Yonkers
    EXPECT_EQ(unsourced, (std::set<std::string>{"New York City", "Puerto Rico", "Yonkers"}));
}

TEST(BuiltInFigures, NoFigureRestsOnRecollection) {
    for (const Block& block : dataFileBlocks()) EXPECT_EQ(block.comment.find("remembered"), std::string::npos) << block.comment;
}

TEST(BuiltInFigures, HeadOfHouseholdTakesItsOwnSchedule) {
    std::map<std::string, Table> byKey;
    for (const Table& t : allTables()) byKey[t.key] = t;
    const auto sameBrackets = [](const Table& a, const Table& b) {
        if (a.brackets.size() != b.brackets.size()) return false;
        for (size_t k = 0; k < a.brackets.size(); ++k)
            if (a.brackets[k].notOver != b.brackets[k].notOver || a.brackets[k].percent != b.brackets[k].percent) return false;
        return true;
    };
    // Georgia: the married brackets with the single standard deduction.
    EXPECT_TRUE(sameBrackets(byKey["GA04"], byKey["GA02"]));
    EXPECT_FALSE(sameBrackets(byKey["GA04"], byKey["GA01"]));
    EXPECT_EQ(byKey["GA04"].standardDeduction, byKey["GA01"].standardDeduction);
}

}  // namespace
}  // namespace qlp
