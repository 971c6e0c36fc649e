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
    std::string name;
    std::string code;  // "AZ010492H"
    std::string key;   // "AZ01H" for an "H" table, else "AZ01"
    int32_t standardDeduction = 0, exemption = 0, credit = 0;
    std::vector<Bracket> brackets;
};

// Reads the table at a position of the built-in data as it is stored.
Table readTable(size_t position) {
    DataCursor cursor(BuiltInData::instance(), position);
    Table t;
    t.name = cursor.readText();
    t.code = t.name.substr(0, t.name.find(':'));
    t.key = t.code.substr(0, 4) + (t.code.size() == 9 ? "H" : "");
    cursor.readText();    // basis
    cursor.readNumber();  // basis percent
    cursor.readText();    // amount type
    cursor.readNumber();  // limit
    t.standardDeduction = cursor.readNumber();
    t.exemption = cursor.readNumber();
    t.credit = cursor.readNumber();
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
                EXPECT_TRUE(keys.count(key))
                    << "the data names " << key << " as not cumulative, but there is no such table";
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
            EXPECT_EQ(t.brackets[k].amount, below.amount + bracketTax(below.notOver - lower, below.percent))
                << "bracket " << k + 1;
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
            EXPECT_NE(block.comment.find("reconstructed, as "), std::string::npos)
                << "a reconstruction without its reason";
        }
    }
    EXPECT_EQ(jurisdictions.size(), 45u);  // the states, DC, Puerto Rico, New York City and Yonkers
    EXPECT_EQ(unsourced, (std::set<std::string>{"Puerto Rico", "Yonkers"}));
}

TEST(BuiltInFigures, EverySourceNamesItsYear) {
    const std::regex year(R"(\b(19[5-9]\d|20[0-2]\d)\b)");
    int sources = 0;
    for (const Block& block : dataFileBlocks()) {
        for (size_t at = block.comment.find("Source: "); at != std::string::npos;
             at = block.comment.find("Source: ", at + 1)) {
            ++sources;
            const size_t end = block.comment.find(". ", at);
            const std::string source =
                block.comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_TRUE(std::regex_search(source, year)) << source;
        }
    }
    EXPECT_GE(sources, 45);
}

TEST(BuiltInFigures, NoFigureRestsOnRecollection) {
    for (const Block& block : dataFileBlocks())
        EXPECT_EQ(block.comment.find("remembered"), std::string::npos) << block.comment;
}

TEST(BuiltInFigures, HeadOfHouseholdTakesItsOwnSchedule) {
    std::map<std::string, Table> byKey;
    for (const Table& t : allTables()) byKey[t.key] = t;
    const auto sameBrackets = [](const Table& a, const Table& b) {
        if (a.brackets.size() != b.brackets.size()) return false;
        for (size_t k = 0; k < a.brackets.size(); ++k)
            if (a.brackets[k].notOver != b.brackets[k].notOver || a.brackets[k].percent != b.brackets[k].percent)
                return false;
        return true;
    };
    // Georgia: the married brackets with the single standard deduction.
    EXPECT_TRUE(sameBrackets(byKey["GA04"], byKey["GA02"]));
    EXPECT_FALSE(sameBrackets(byKey["GA04"], byKey["GA01"]));
    EXPECT_EQ(byKey["GA04"].standardDeduction, byKey["GA01"].standardDeduction);
}

// The figures below are the sources' own, written here by hand: the TAXSIM
// state parameter files for California, Wisconsin and Maryland, and the New
// York Tax Law and the Detroit rates for the cities. They are compared with
// the tables as stored, so a figure changed in the data alone fails here.

std::map<std::string, Table> tablesByKey() {
    std::map<std::string, Table> byKey;
    for (const Table& t : allTables()) byKey[t.key] = t;
    return byKey;
}

// A schedule as the sources give it: the amount each rate runs to (in
// dollars, 0 for no end) and the rate in hundredths of a percent.
struct Step {
    int64_t upTo, rate;
};

// Bracket bounds and percentages (5 decimals) of one or more schedules taken
// together: the rates of all the schedules in force at each income, added,
// then multiplied by a factor given in hundredths.
std::vector<std::pair<int64_t, int64_t>> combined(const std::vector<std::vector<Step>>& schedules,
                                                  int64_t factor = 100) {
    std::set<int64_t> bounds;
    for (const auto& schedule : schedules)
        for (const Step& step : schedule)
            if (step.upTo) bounds.insert(step.upTo);
    std::vector<int64_t> ends(bounds.begin(), bounds.end());
    ends.push_back(0);  // the open end
    std::vector<std::pair<int64_t, int64_t>> out;
    for (int64_t end : ends) {
        int64_t rate = 0;
        for (const auto& schedule : schedules) {
            for (const Step& step : schedule) {
                if (step.upTo == 0 || (end != 0 && end <= step.upTo)) {
                    rate += step.rate;
                    break;
                }
            }
        }
        out.emplace_back(end ? end * 100 : kNoUpperBound, rate * factor * 10);
    }
    return out;
}

void expectBrackets(const Table& t, const std::vector<std::pair<int64_t, int64_t>>& expected) {
    SCOPED_TRACE(t.code);
    ASSERT_EQ(t.brackets.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(t.brackets[k].notOver, expected[k].first) << "bracket " << k + 1;
        EXPECT_EQ(t.brackets[k].percent, expected[k].second) << "bracket " << k + 1;
    }
}

TEST(BuiltInFigures, CaliforniaIsThe1992Law) {
    // 1,000 per taxpayer times the 1992 factor 2.343; a head of household counts as two.
    const auto standardDeduction = [](int32_t taxpayers) { return 2343'00 * taxpayers; };
    // The 1991 schedules (single; head of household) with their amounts times 1.036.
    const int64_t single1991[] = {4394, 10414, 16435, 22816, 28835, 100000, 200000};
    const int64_t head1991[] = {8789, 20829, 26848, 33229, 39249, 136115, 272230};
    const int64_t rates[] = {100, 200, 400, 600, 800, 930, 1000, 1100};
    const auto schedule = [&](const int64_t* bounds, int64_t times) {
        std::vector<Step> steps;
        for (int k = 0; k < 7; ++k) steps.push_back({(bounds[k] * 1036 + 500) / 1000 * times, rates[k]});
        steps.push_back({0, rates[7]});
        return combined({steps});
    };
    const struct {
        const char* key;
        int32_t taxpayers;
        const int64_t* bounds;
        int64_t times;  // joint returns: the single amounts doubled
    } cases[] = {
        {"CA01", 1, single1991, 1}, {"CA02", 1, single1991, 2}, {"CA03", 2, single1991, 2}, {"CA04", 2, head1991, 1}};
    std::map<std::string, Table> byKey = tablesByKey();
    for (const auto& c : cases) {
        const Table& t = byKey[c.key];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.standardDeduction, standardDeduction(c.taxpayers));
        EXPECT_EQ(t.credit, 50 * 124);  // 50.00 times the 1992 factor 1.24, per allowance
        expectBrackets(t, schedule(c.bounds, c.times));
    }
}

TEST(BuiltInFigures, WisconsinIsThe1992Law) {
    const std::vector<Step> single = {{7500, 490}, {15000, 655}, {0, 693}},
                            joint = {{10000, 490}, {20000, 655}, {0, 693}};
    const struct {
        const char* key;
        int32_t standardDeduction, credit;
        bool joint;
    } cases[] = {
        {"WI01", 5200'00, 0, false},
        {"WI02", 5200'00, 50'00, false},  // the credit per dependent
        {"WI03", 8900'00, 0, true},
        {"WI04", 8900'00, 50'00, true},
    };
    std::map<std::string, Table> byKey = tablesByKey();
    for (const auto& c : cases) {
        const Table& t = byKey[c.key];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.standardDeduction, c.standardDeduction);
        EXPECT_EQ(t.exemption, 0);
        EXPECT_EQ(t.credit, c.credit);
        expectBrackets(t, combined({c.joint ? joint : single}));
    }
}

TEST(BuiltInFigures, MarylandIsThe1992StateLawWithItsLocalShare) {
    const std::vector<Step> state = {{1000, 200}, {2000, 300}, {3000, 400}, {100000, 500}, {0, 600}};
    std::map<std::string, Table> byKey = tablesByKey();
    const std::regex share(R"(STATE AND (\d+)% LOCAL TAX)");
    for (int k = 1; k <= 15; ++k) {
        const Table& t = byKey[std::string("MD") + (k < 10 ? "0" : "") + std::to_string(k)];
        SCOPED_TRACE(t.code);
        EXPECT_EQ(t.standardDeduction, 2000'00);  // the per-taxpayer maximum
        EXPECT_EQ(t.exemption, 1200'00);
        EXPECT_EQ(t.credit, 0);
        std::smatch m;
        const int64_t local = std::regex_search(t.name, m, share) ? std::stoi(m[1]) : 0;
        EXPECT_EQ(local == 0, k == 1) << "MD01 is the state tax alone";
        expectBrackets(t, combined({state}, 100 + local));
    }
}

TEST(BuiltInFigures, NewYorkCityIsThe1992LawWithItsSurchargeAndAdditionalTax) {
    // Section 1304 (as reconstructed), the 1304-A surcharge of 1990-1994, and
    // the 1304-B additional tax of 14 % of the two.
    const std::vector<Step> singleTax = {{12000, 251}, {25000, 321}, {0, 340}};
    const std::vector<Step> singleSurcharge = {{9000, 0}, {15000, 51}, {25000, 55}, {0, 51}};
    const std::vector<Step> jointTax = {{21600, 251}, {45000, 321}, {0, 340}};
    const std::vector<Step> jointSurcharge = {{15500, 0}, {27000, 51}, {45000, 55}, {0, 51}};
    std::map<std::string, Table> byKey = tablesByKey();
    expectBrackets(byKey["NY03"], combined({singleTax, singleSurcharge}, 114));
    expectBrackets(byKey["NY04"], combined({jointTax, jointSurcharge}, 114));
    EXPECT_EQ(byKey["NY03"].standardDeduction, byKey["NY01"].standardDeduction);
    EXPECT_EQ(byKey["NY04"].standardDeduction, byKey["NY02"].standardDeduction);
}

TEST(BuiltInFigures, DetroitTaxesResidentsAtThreeAndNonresidentsAtOneAndAHalfPercent) {
    std::map<std::string, Table> byKey = tablesByKey();
    expectBrackets(byKey["MI02"], combined({std::vector<Step>{{0, 300}}}));
    expectBrackets(byKey["MI03"], combined({std::vector<Step>{{0, 150}}}));
}

}  // namespace
}  // namespace qlp
