#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using Codes = std::vector<std::string>;

// "AL", 1, 8, "0291" -> AL010291 ... AL080291
void add(Codes& codes, const std::string& state, int from, int to, const std::string& date) {
    for (int k = from; k <= to; ++k) codes.push_back(state + (k < 10 ? "0" : "") + std::to_string(k) + date);
}
void add(Codes& codes, const std::string& code) { codes.push_back(code); }

// The release's storage order of the state and local tables.
Codes storageOrder() {
    Codes c;
    add(c, "AL", 1, 8, "0291");
    add(c, "AK010000");
    add(c, "AR", 1, 5, "0791");
    add(c, "AZ", 1, 5, "0492H");
    add(c, "AZ", 1, 10, "0492");
    add(c, "CA", 1, 4, "0192");
    add(c, "CO", 1, 2, "0192");
    add(c, "CT", 1, 8, "0192H");
    add(c, "CT", 1, 44, "0192");
    add(c, "DE", 1, 3, "0188");
    add(c, "DC", 1, 2, "0191");
    add(c, "FL010000");
    add(c, "GA", 1, 4, "0789");
    add(c, "HI", 1, 2, "0190");
    add(c, "ID", 1, 2, "0191");
    add(c, "IL011089");
    add(c, "IN010692");
    add(c, "IA", 1, 3, "0190");
    add(c, "KS", 1, 2, "0692");
    add(c, "KY010590");
    add(c, "LA", 1, 5, "0692");
    add(c, "ME", 1, 3, "0192");
    add(c, "MD", 1, 15, "0692");
    add(c, "MA010192H");
    add(c, "MA020692H");
    add(c, "MA030192H");
    add(c, "MA010000");
    add(c, "MI010190");
    add(c, "MI", 2, 3, "0389");
    add(c, "MS", 1, 5, "0183");
    add(c, "MN", 1, 2, "0192");
    add(c, "MO", 1, 4, "0192H");
    add(c, "MO050990H");
    add(c, "MO", 1, 4, "0192");
    add(c, "MO050990");
    add(c, "MT010191");
    add(c, "NE", 1, 2, "0790");
    add(c, "NV010000");
    add(c, "NH010000");
    add(c, "NJ", 1, 5, "0191");
    add(c, "NJ", 6, 7, "0888");
    add(c, "NM", 1, 2, "0191");
    add(c, "NY", 1, 2, "0692");
    add(c, "NY", 3, 5, "1091");
    add(c, "NY", 6, 7, "0692");
    add(c, "NY081091");
    add(c, "NC011191");
    add(c, "NC031191");
    add(c, "NC040692");
    add(c, "ND010392H");
    add(c, "ND", 1, 2, "0392");
    add(c, "OH010589");
    add(c, "OH020185");
    add(c, "OH030782");
    add(c, "OH040688");
    add(c, "OK", 1, 33, "0291H");
    add(c, "OK010000");
    add(c, "OR", 1, 2, "0188H");
    add(c, "OR010000");
    add(c, "PA010192");
    add(c, "PA", 2, 3, "0783");
    add(c, "PR", 1, 2, "0191");
    add(c, "PR", 3, 4, "0681");
    add(c, "RI010392H");
    add(c, "RI", 1, 2, "0392");
    add(c, "SC", 1, 3, "0884");
    add(c, "SD010000");
    add(c, "TN010000");
    add(c, "TX010000");
    add(c, "UT", 1, 2, "0192H");
    add(c, "UT010000");
    add(c, "VT", 1, 2, "0492");
    add(c, "VA010190");
    add(c, "WA010000");
    add(c, "WV010191");
    add(c, "WI", 1, 4, "0681");
    add(c, "WY010000");
    return c;
}

// The catalogue list order of either version; legacy forms in place of the
// "H" blocks for V25.
Codes listOrder(TaxFileVersion version) {
    const bool v26 = version == TaxFileVersion::V26;
    Codes c;
    add(c, "AL", 1, 8, "0291");
    add(c, "AR", 1, 5, "0791");
    if (v26)
        add(c, "AZ", 1, 5, "0492H");
    else
        add(c, "AZ", 1, 10, "0492");
    add(c, "AK010000");
    add(c, "CA", 1, 4, "0192");
    add(c, "CO", 1, 2, "0192");
    if (v26)
        add(c, "CT", 1, 8, "0192H");
    else
        add(c, "CT", 1, 44, "0192");
    add(c, "DE", 1, 3, "0188");
    add(c, "DC", 1, 2, "0191");
    add(c, "FD", 1, 2, "0392");
    add(c, "FL010000");
    add(c, "GA", 1, 4, "0789");
    add(c, "HI", 1, 2, "0190");
    add(c, "ID", 1, 2, "0191");
    add(c, "IL011089");
    add(c, "IN010692");
    add(c, "IA", 1, 3, "0190");
    add(c, "KS", 1, 2, "0692");
    add(c, "KY010590");
    add(c, "LA", 1, 5, "0692");
    add(c, "ME", 1, 3, "0192");
    add(c, "MD", 1, 15, "0692");
    if (v26) {
        add(c, "MA010192H");
        add(c, "MA020692H");
        add(c, "MA030192H");
    } else
        add(c, "MA010000");
    add(c, "MI010190");
    add(c, "MI", 2, 3, "0389");
    add(c, "MN", 1, 2, "0192");
    add(c, "MS", 1, 5, "0183");
    if (v26) {
        add(c, "MO", 1, 4, "0192H");
        add(c, "MO050990H");
    } else {
        add(c, "MO", 1, 4, "0192");
        add(c, "MO050990");
    }
    add(c, "MT010191");
    add(c, "NE", 1, 2, "0790");
    add(c, "NV010000");
    add(c, "NH010000");
    add(c, "NJ", 1, 5, "0191");
    add(c, "NJ", 6, 7, "0888");
    add(c, "NM", 1, 2, "0191");
    add(c, "NY", 1, 2, "0692");
    add(c, "NY", 3, 5, "1091");
    add(c, "NY", 6, 7, "0692");
    add(c, "NY081091");
    add(c, "NC011191");
    add(c, "NC031191");
    add(c, "NC040692");
    if (v26)
        add(c, "ND010392H");
    else
        add(c, "ND", 1, 2, "0392");
    add(c, "OH010589");
    add(c, "OH020185");
    add(c, "OH030782");
    add(c, "OH040688");
    if (v26) {
        add(c, "OK", 1, 33, "0291H");
        add(c, "OR", 1, 2, "0188H");
    } else {
        add(c, "OK010000");
        add(c, "OR010000");
    }
    add(c, "PA010192");
    add(c, "PA", 2, 3, "0783");
    add(c, "PR", 1, 2, "0191");
    add(c, "PR", 3, 4, "0681");
    if (v26)
        add(c, "RI010392H");
    else
        add(c, "RI", 1, 2, "0392");
    add(c, "SC", 1, 3, "0884");
    add(c, "SD010000");
    add(c, "TN010000");
    add(c, "TX010000");
    if (v26)
        add(c, "UT", 1, 2, "0192H");
    else
        add(c, "UT010000");
    add(c, "VT", 1, 2, "0492");
    add(c, "VA010190");
    add(c, "WA010000");
    add(c, "WV010191");
    add(c, "WI", 1, 4, "0681");
    add(c, "WY010000");
    return c;
}

std::string codeOf(const std::string& name) { return name.substr(0, name.find(':')); }
std::string withoutH(std::string code) {
    if (code.size() == 9 && code[8] == 'H') code.pop_back();
    return code;
}

class Catalogue : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    Ui p{platform};

    // Looks a key up and loads the table it leads to as stored.
    TaxTable found(std::string_view key) {
        TaxTable table;
        const TableFind find = findBuiltInTable(p, key, "");
        EXPECT_EQ(find.status, TableLookup::Found) << "key " << key;
        if (find.found()) readBuiltInTable(p, find.table, table);
        return table;
    }
    // Where the table of a key starts.
    size_t tableOf(std::string_view key) {
        const TableFind find = findBuiltInTable(p, key, "");
        EXPECT_TRUE(find.found()) << "key " << key;
        return find.table;
    }
    // Every built-in table in data order: the federal pair, then the states.
    std::vector<TaxTable> allTables() {
        std::vector<TaxTable> tables;
        TaxTable table;
        for (int which : {1, 2}) {
            readBuiltInTable(p, federalTable(p, which), table);
            tables.push_back(table);
        }
        for (size_t at = firstStateTable(p);;) {
            at = readBuiltInTable(p, at, table);
            if (table.name == "END:") break;
            tables.push_back(table);
        }
        return tables;
    }
};

TEST_F(Catalogue, StateTablesAreStoredInReleaseOrderUpToTheEndMarker) {
    const Codes expected = storageOrder();
    ASSERT_EQ(expected.size(), 254u);
    size_t at = firstStateTable(p);
    TaxTable table;
    for (size_t i = 0; i < expected.size(); ++i) {
        at = readBuiltInTable(p, at, table);
        ASSERT_EQ(codeOf(table.name), expected[i]) << "table " << i + 1;
    }
    // The marker is read again and again, never run past.
    for (int again = 0; again < 2; ++again) {
        at = readBuiltInTable(p, at, table);
        EXPECT_EQ(table.name, "END:");
        EXPECT_EQ(bracketsInForce(table), kMaxBrackets);  // all zero: no bracket at 99999999
    }
    EXPECT_EQ(catalogueIndex().stateTables.size(), 254u);
}

TEST_F(Catalogue, ListsFollowTheReleaseOrderInBothVersions) {
    for (TaxFileVersion version : {TaxFileVersion::V26, TaxFileVersion::V25}) {
        SCOPED_TRACE(version == TaxFileVersion::V26 ? "V26" : "V25");
        p.taxSet.version = version;
        buildCatalogueList(p);
        const Codes expected = listOrder(version);
        ASSERT_EQ(expected.size(), version == TaxFileVersion::V26 ? 189u : 196u);
        ASSERT_EQ(p.catalogue.list.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string& entry = p.catalogue.list[i];
            EXPECT_EQ(codeOf(entry), withoutH(expected[i])) << "entry " << i + 1;
            EXPECT_LE(entry.size(), kCatalogueNameWidth);
            // The entry is found again under its own key and names that table.
            TaxTable table = found(entry.substr(0, 4));
            EXPECT_EQ(codeOf(table.name), expected[i]) << "entry " << i + 1;
        }
        EXPECT_EQ(p.catalogue.list.back(), "WY010000: WYOMING WITHHOLDING - (NO TAX)");
    }
}

TEST_F(Catalogue, EveryKeyOfTheLookupListsLeadsToItsTable) {
    struct Case {
        TaxFileVersion version;
        std::string key;
        std::string code;
    };
    std::vector<Case> cases;
    auto range = [&](TaxFileVersion v, const std::string& state, int from, int to, const std::string& date) {
        for (int k = from; k <= to; ++k) {
            const std::string seq = (k < 10 ? "0" : "") + std::to_string(k);
            cases.push_back({v, state + seq, state + seq + date});
        }
    };
    const auto V26 = TaxFileVersion::V26, V25 = TaxFileVersion::V25;
    // V26 list: the "H" tables.
    range(V26, "AZ", 1, 5, "0492H");
    range(V26, "CT", 1, 8, "0192H");
    cases.push_back({V26, "MA01", "MA010192H"});
    cases.push_back({V26, "MA02", "MA020692H"});
    cases.push_back({V26, "MA03", "MA030192H"});
    range(V26, "MO", 1, 4, "0192H");
    cases.push_back({V26, "MO05", "MO050990H"});
    cases.push_back({V26, "ND01", "ND010392H"});
    range(V26, "OK", 1, 33, "0291H");
    range(V26, "OR", 1, 2, "0188H");
    cases.push_back({V26, "RI01", "RI010392H"});
    range(V26, "UT", 1, 2, "0192H");
    // V25 list: the legacy forms and the placeholders.
    range(V25, "AZ", 1, 10, "0492");
    range(V25, "CT", 1, 44, "0192");
    range(V25, "MO", 1, 4, "0192");
    cases.push_back({V25, "MO05", "MO050990"});
    range(V25, "ND", 1, 2, "0392");
    range(V25, "RI", 1, 2, "0392");
    for (const char* state : {"MA", "OK", "OR", "UT"})
        cases.push_back({V25, std::string(state) + "01", std::string(state) + "010000"});
    // General list: the other keys in both versions, and CT09-CT40 in V26.
    std::set<std::string> versionKeys;
    for (const Case& c : cases) versionKeys.insert(c.key);
    for (TaxFileVersion v : {V26, V25})
        for (TaxFileVersion order : {V26, V25})
            for (const std::string& code : listOrder(order))
                if (!versionKeys.count(code.substr(0, 4))) cases.push_back({v, code.substr(0, 4), code});
    range(V26, "CT", 9, 40, "0192");

    for (const Case& c : cases) {
        p.taxSet.version = c.version;
        TaxTable table = found(c.key);
        EXPECT_EQ(codeOf(table.name), c.code) << c.key << (c.version == V26 ? " in V26" : " in V25");
    }
}

TEST_F(Catalogue, KeysOutsideTheListsOfTheirVersionAreNotFound) {
    struct Case {
        TaxFileVersion version;
        const char* key;
        TableLookup status;
    } cases[] = {
        {TaxFileVersion::V25, "OK05", TableLookup::NotFound},  // only OK01 leads to the placeholder
        {TaxFileVersion::V25, "MA02", TableLookup::NotFound},
        {TaxFileVersion::V26, "ND02", TableLookup::NotFound},
        {TaxFileVersion::V26, "AZ06", TableLookup::NotFound},
        {TaxFileVersion::V26, "CT41", TableLookup::NotFound},  // the general list stops at CT40
        {TaxFileVersion::V26, "wi04", TableLookup::NotFound},  // keys are compared exactly
        {TaxFileVersion::V25, "Al01", TableLookup::NotFound},
        {TaxFileVersion::V26, "ZZ01", TableLookup::NotFound},
        {TaxFileVersion::V26, "WI0", TableLookup::NotFound},
        {TaxFileVersion::V26, "", TableLookup::KeyEmpty},
        {TaxFileVersion::V25, " \t ", TableLookup::KeyEmpty},
    };
    for (const Case& c : cases) {
        p.taxSet.version = c.version;
        EXPECT_EQ(findBuiltInTable(p, c.key, "").status, c.status) << "'" << c.key << "'";
    }
    // The key is the first four characters of the trimmed text.
    TaxTable table = found("  WI040681: anything ");
    EXPECT_EQ(table.name, "WI040681: WISCONSIN WITHHOLDING - MARRIED, JOINT, 1 OR MORE");
}

struct Expected {
    const char* key;
    TaxFileVersion version;
    const char* name;
    const char* basis;
    int32_t basisPercent;
    const char* amountType;
    int32_t limit, standardDeduction, exemption, credit;
    std::vector<TaxBracket> brackets;
};

TEST_F(Catalogue, TellingExamplesHoldExactly) {
    const auto V26 = TaxFileVersion::V26, V25 = TaxFileVersion::V25;
    const std::vector<Expected> examples = {
        {"FD01",
         V26,
         "FD010392: FEDERAL WITHHOLDING - SINGLE",
         "G",
         0,
         "0",
         0,
         0,
         230000,
         0,
         {{245000, 0, 0}, {2275000, 0, 1500000}, {4745000, 304500, 2800000}, {99999999, 996100, 3100000}}},
        {"FD02",
         V26,
         "FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT",
         "G",
         0,
         "0",
         0,
         0,
         230000,
         0,
         {{600000, 0, 0}, {3950000, 0, 1500000}, {7870000, 502500, 2800000}, {99999999, 1600100, 3100000}}},
        {"AL01",
         V26,
         "AL010291: ALABAMA WITHHOLDING - SINGLE <= 7,500, 0 EXEMP",
         "N",
         0,
         "0",
         0,
         100000,
         30000,
         0,
         {{50000, 0, 200000}, {300000, 1000, 400000}, {99999999, 11000, 500000}}},
        {"AZ01", V26, "AZ010492H: ARIZONA WITHHOLDING (22% RATE)", "4", 0, "0", 0, 0, 0, 0, {{99999999, 0, 2200000}}},
        {"AZ01",
         V25,
         "AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)",
         "G",
         0,
         "0",
         0,
         0,
         230000,
         0,
         {{245000, 0, 0}, {2275000, 0, 330000}, {4745000, 66990, 616000}, {99999999, 219142, 682000}}},
        {"MA01",
         V26,
         "MA010192H: MASSACHUSETTS WITHHOLDING - 0 EXEMP(FULLTIME STUDENT)",
         "2",
         0,
         "0",
         200000,
         0,
         100000,
         0,
         {{800000, 0, 0}, {99999999, 50000, 595000}}},
        {"OR01",
         V26,
         "OR010188H: OREGON WITHHOLDING - SINGLE 3 OR MORE EXEMP OR MARRIED",
         "N",
         0,
         "G",
         300000,
         0,
         0,
         9000,
         {{286000, 0, 0}, {1300000, 0, 700000}, {99999999, 71000, 900000}}},
        {"WY01", V25, "WY010000: WYOMING WITHHOLDING - (NO TAX)", "G", 0, "0", 0, 0, 0, 0, {{99999999, 0, 0}}},
        {"MA01",
         V25,
         "MA010000: MASSACHUSETTS WITHHOLDING - (NOT SUPPORTED)",
         "G",
         0,
         "0",
         0,
         0,
         0,
         0,
         {{99999999, 0, 0}}},
    };
    for (const Expected& e : examples) {
        p.taxSet.version = e.version;
        TaxTable t = found(e.key);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(t.name, e.name);
        EXPECT_EQ(t.wageBasis, e.basis);
        EXPECT_EQ(t.basisPercent, e.basisPercent);
        EXPECT_EQ(t.amountType, e.amountType);
        EXPECT_EQ(t.limit, e.limit);
        EXPECT_EQ(t.standardDeduction, e.standardDeduction);
        EXPECT_EQ(t.exemption, e.exemption);
        EXPECT_EQ(t.credit, e.credit);
        ASSERT_EQ(bracketsInForce(t), static_cast<int>(e.brackets.size()));
        for (size_t k = 0; k < e.brackets.size(); ++k)
            EXPECT_EQ(t.brackets[k + 1], e.brackets[k]) << "bracket " << k + 1;
    }

    p.taxSet.version = V26;
    TaxTable utah = found("UT01");
    EXPECT_EQ(utah.name, "UT010192H: UTAH WITHHOLDING - SINGLE");
    EXPECT_EQ(utah.wageBasis, "N");
    EXPECT_EQ(utah.basisPercent, 5000000);
    EXPECT_EQ(utah.amountType, "0");
    EXPECT_EQ(utah.exemption, 173000);
    EXPECT_EQ(utah.limit + utah.standardDeduction + utah.credit, 0);
    ASSERT_EQ(bracketsInForce(utah), 7);
    EXPECT_EQ(utah.brackets[1], (TaxBracket{130000, 0, 0}));
    EXPECT_EQ(utah.brackets[7], (TaxBracket{99999999, 16500, 720000}));

    TaxTable ct09 = found("CT09");
    EXPECT_EQ(ct09.name, "CT090192: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP($74,985-$82,992)");
}

TEST_F(Catalogue, EveryTableIsWellFormed) {
    const std::vector<TaxTable> tables = allTables();
    ASSERT_EQ(tables.size(), 256u);
    const std::regex namePattern(R"(^([A-Z]{2})(\d{2})(\d{4})(H?): [A-Z][A-Z .]* WITHHOLDING( - .+| \(.+\))?$)");
    int fiftyBrackets = 0, negativeAmounts = 0, longNames = 0;
    std::set<std::string> noTax, notSupported;
    for (const TaxTable& t : tables) {
        SCOPED_TRACE(t.name);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(t.name, m, namePattern));
        const bool legacyCapable = m[4].str().empty();
        const int count = bracketsInForce(t);
        ASSERT_EQ(t.brackets[count].notOver, kNoUpperBound) << "no bracket at 99999999 within 50";
        for (int k = 2; k <= count; ++k) EXPECT_LT(t.brackets[k - 1].notOver, t.brackets[k].notOver) << "bracket " << k;
        EXPECT_GT(t.brackets[1].notOver, 0);
        for (int k = count + 1; k <= kMaxBrackets; ++k) EXPECT_EQ(t.brackets[k], TaxBracket{}) << "bracket " << k;
        EXPECT_TRUE(t.wageBasis == "G" || t.wageBasis == "N" || t.wageBasis == "2" || t.wageBasis == "4")
            << t.wageBasis;
        EXPECT_TRUE(t.amountType == "0" || (t.amountType == "G" && m[1] == "OR" && !legacyCapable));
        if (legacyCapable) {  // every table without "H" must fit the legacy layout
            EXPECT_LE(count, kLegacyBrackets);
            EXPECT_TRUE(t.wageBasis == "G" || t.wageBasis == "N");
            EXPECT_EQ(t.basisPercent, 0);
            EXPECT_EQ(t.limit, 0);
        }
        if (m[3] == "0000") {  // placeholders withhold nothing
            EXPECT_EQ(count, 1);
            EXPECT_EQ(t.brackets[1], (TaxBracket{kNoUpperBound, 0, 0}));
            const bool isNoTax = t.name.ends_with(" - (NO TAX)");
            EXPECT_TRUE(isNoTax || t.name.ends_with(" - (NOT SUPPORTED)"));
            (isNoTax ? noTax : notSupported).insert(m[1]);
        }
        if (m[1] == "CT" && legacyCapable) {
            EXPECT_NE(t.name.find("($"), std::string::npos) << "legacy range table without its range";
        }
        fiftyBrackets += count == kMaxBrackets;
        for (int k = 1; k <= count; ++k) {
            if (t.brackets[k].baseAmount < 0) {
                ++negativeAmounts;
                EXPECT_EQ(t.brackets[k].baseAmount, -594);
            }
            EXPECT_GE(t.brackets[k].percent, 0);
        }
        longNames += t.name.size() > 70;
    }
    EXPECT_EQ(fiftyBrackets, 2);
    EXPECT_EQ(negativeAmounts, 1);
    EXPECT_GT(longNames, 0);
    EXPECT_EQ(noTax, (std::set<std::string>{"AK", "FL", "NV", "NH", "SD", "TN", "TX", "WA", "WY"}));
    EXPECT_EQ(notSupported, (std::set<std::string>{"MA", "OK", "OR", "UT"}));
}

TEST_F(Catalogue, InstallingConvertsForTheVersionOfTheSet) {
    // V26: the basis letters become digits, percentages stay.
    p.taxSet.version = TaxFileVersion::V26;
    p.taxSet.slots[1].note = "kept note";
    installBuiltInTable(p, 1, federalTable(p, 1));
    const TaxTable& fd01 = p.taxSet.slots[1];
    EXPECT_EQ(fd01.name, "FD010392: FEDERAL WITHHOLDING - SINGLE");
    EXPECT_EQ(fd01.wageBasis, "0");
    EXPECT_EQ(fd01.brackets[4], (TaxBracket{99999999, 996100, 3100000}));
    EXPECT_EQ(fd01.note, "kept note");

    installBuiltInTable(p, 3, tableOf("AL01"));
    EXPECT_EQ(p.taxSet.slots[3].wageBasis, "1");
    installBuiltInTable(p, 4, tableOf("AZ01"));
    EXPECT_EQ(p.taxSet.slots[4].name, "AZ010492H: ARIZONA WITHHOLDING (22% RATE)");
    EXPECT_EQ(p.taxSet.slots[4].wageBasis, "4");
    EXPECT_EQ(p.taxSet.slots[4].brackets[1], (TaxBracket{99999999, 0, 2200000}));

    // A 50-bracket table, then a short one in the same slot: the rest is zeroed.
    installBuiltInTable(p, 5, tableOf("OK01"));
    EXPECT_EQ(bracketsInForce(p.taxSet.slots[5]), 50);
    installBuiltInTable(p, 5, tableOf("CT09"));
    EXPECT_EQ(p.taxSet.slots[5].name, "CT090192: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP($74,985-$82,992)");
    const int count = bracketsInForce(p.taxSet.slots[5]);
    for (int k = count + 1; k <= kMaxBrackets; ++k) EXPECT_EQ(p.taxSet.slots[5].brackets[k], TaxBracket{});

    // V25: percentages rescaled to 3 decimals, letters kept.
    p.taxSet.version = TaxFileVersion::V25;
    installBuiltInTable(p, 3, tableOf("AZ01"));
    const TaxTable& az = p.taxSet.slots[3];
    EXPECT_EQ(az.name, "AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)");
    EXPECT_EQ(az.wageBasis, "G");
    ASSERT_EQ(bracketsInForce(az), 4);
    EXPECT_EQ(az.brackets[1].percent, 0);
    EXPECT_EQ(az.brackets[2].percent, 3300);
    EXPECT_EQ(az.brackets[3].percent, 6160);
    EXPECT_EQ(az.brackets[4].percent, 6820);
    EXPECT_EQ(az.brackets[3].baseAmount, 66990);

    installBuiltInTable(p, 6, tableOf("CT09"));
    EXPECT_EQ(p.taxSet.slots[6].name, "CT090192: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP($74,985-$82,992)");
    EXPECT_EQ(p.taxSet.slots[6].brackets[bracketsInForce(p.taxSet.slots[6])].percent, 4500);  // 4.5 % above the range
}

TEST_F(Catalogue, ProtectedSlotIsNeverLookedUp) {
    p.taxSet.version = TaxFileVersion::V26;
    EXPECT_EQ(findBuiltInTable(p, "WI04", "COMPANY OWN TABLE").status, TableLookup::Protected);
    EXPECT_EQ(findBuiltInTable(p, "", "X").status, TableLookup::Protected);
    // A name with a colon, or an empty one, is no obstacle.
    EXPECT_EQ(findBuiltInTable(p, "WI04", "WI040681: WISCONSIN WITHHOLDING - MARRIED, JOINT, 1 OR MORE").status,
              TableLookup::Found);
    EXPECT_EQ(findBuiltInTable(p, "WI04", "   ").status, TableLookup::Found);
}

TEST_F(Catalogue, ListEntriesAreCutToSixtyFiveAndLoseTheH) {
    p.taxSet.version = TaxFileVersion::V26;
    buildCatalogueList(p);
    const std::string full = found("OK02").name;
    ASSERT_GT(full.size(), 70u);
    auto entry = std::find_if(p.catalogue.list.begin(), p.catalogue.list.end(),
                              [](const std::string& e) { return e.starts_with("OK020291:"); });
    ASSERT_NE(entry, p.catalogue.list.end());
    std::string expected = full.substr(0, 65);
    expected.erase(8, 1);
    EXPECT_EQ(*entry, expected);
    EXPECT_EQ(p.catalogue.list[14 - 1], "AZ010492: ARIZONA WITHHOLDING (22% RATE)");
    // The full name is what gets installed.
    installBuiltInTable(p, 3, tableOf("OK02"));
    EXPECT_EQ(p.taxSet.slots[3].name, full);
}

TEST_F(Catalogue, BuildingTheListRestoresTheScreen) {
    TextScreen& screen = p.screen();
    screen.put(5, 10, 'Q', TextScreen::attribute(14, 1));
    screen.put(23, 1, 'P', TextScreen::attribute(7, 0));
    std::vector<uint8_t> before(screen.memory(), screen.memory() + TextScreen::kBytes);
    const int depth = p.console.windows.windowDepth;
    buildCatalogueList(p);
    EXPECT_EQ(std::vector<uint8_t>(screen.memory(), screen.memory() + TextScreen::kBytes), before);
    EXPECT_EQ(p.console.windows.windowDepth, depth);
}

TEST_F(Catalogue, FicaBlockAndSections) {
    loadBuiltInFica(p);
    const TaxTableSet& s = p.taxSet;
    EXPECT_EQ(std::vector<int32_t>({s.ficaRate1, s.ficaRate2, s.ficaLimit, s.ficaExtraLimit, s.socialSecurityRate1,
                                    s.socialSecurityRate2, s.socialSecurityLimit, s.medicareRate1, s.medicareRate2,
                                    s.medicareLimit}),
              std::vector<int32_t>({7650, 7650, 5550000, 700000, 6200, 6200, 5550000, 1450, 1450, 13020000}));
    EXPECT_EQ(s.headerNumber1, 0);  // carried fields untouched

    std::optional<DataCursor> section = sectionCursor(p, kReportLayoutLabel);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->readNumber(), 8);
    EXPECT_EQ(section->readNumber(), 7);
    EXPECT_EQ(section->readNumber(), 1);
    EXPECT_EQ(section->readNumber(), 0);
    const std::vector<std::string> templates = {
        " ",
        "TAX TABLE INFORMATION",
        R"(  WAGE BASIS: \              \  PERCENTAGE OF BASIS: \         \  TYPE: \ \)",
        R"(  LIMIT:\          \ STD DED:\          \ EXEMP:\         \ CREDIT:\         \)",
        "  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX",
        "    OVER      BUT NOT OVER      TO BE WITHHELD IS:          OF EXCESS OVER:",
        "  ---------- --------------     -------------------------   ---------------",
        R"(\          \   \          \   \          \ PLUS \        \  \           \)",
    };
    for (const std::string& t : templates) EXPECT_EQ(section->readText(), t);

    section = sectionCursor(p, kOptionsFormTitle);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->readText(), "PRINT TAX TABLES");
    EXPECT_EQ(section->readNumber(), 2);
    section = sectionCursor(p, kKeywordsLabel);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->readNumber(), 2);
    EXPECT_EQ(section->readText(), "All tables");
    EXPECT_EQ(section->readText(), "Table");
    for (std::string_view label : {kDestinationsOnePrinterLabel, kDestinationsTwoPrintersLabel}) {
        section = sectionCursor(p, label);
        ASSERT_TRUE(section);
        std::vector<std::string> labels;
        for (int field = 0; field < 5; ++field) {
            section->readText();
            labels.push_back(section->readText());
            for (int i = 0; i < 5; ++i) section->readNumber();
            section->readText();
            section->readText();
            section->readNumber();
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Filename....", "File:", "Screen", "Printer 2", "Printer 1"}));
    }
    EXPECT_FALSE(sectionCursor(p, "NO SUCH SECTION:"));
}

TEST_F(Catalogue, LoadingFromAPositionThatIsNoTableReadsTheEmptyTable) {
    TaxTable table;
    table.name = "old";
    const size_t after = readBuiltInTable(p, 0, table);  // 0: the release identification
    EXPECT_EQ(table.name, "");
    EXPECT_EQ(table.brackets[1], (TaxBracket{kNoUpperBound, 0, 0}));
    EXPECT_EQ(after, catalogueIndex().firstStateTable);
}

// Every jurisdiction's block in the data file opens with a comment that names
// the source of its figures or says that they are reconstructed.
TEST(CatalogueData, EveryJurisdictionBlockNamesItsSource) {
    std::ifstream in(std::string(QLPTAX_SOURCE_DIR) + "/data/builtin.dat");
    ASSERT_TRUE(in);
    const std::regex tableName(R"re(^"([A-Z]{2})\d{6}H?: )re");
    std::string line, comment, previous;
    int blocks = 0;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            comment += line + "\n";
            continue;
        }
        std::smatch m;
        if (std::regex_search(line, m, tableName)) {
            if (m[1] != previous) {
                ++blocks;
                EXPECT_TRUE(comment.find("Source:") != std::string::npos ||
                            comment.find("reconstructed") != std::string::npos ||
                            comment.find("no state income tax") != std::string::npos ||
                            comment.find("no tax on wages") != std::string::npos)
                    << "block " << m[1] << " opens without its source:\n"
                    << comment;
                previous = m[1];
            }
        }
        if (!line.empty()) comment.clear();
    }
    EXPECT_GE(blocks, 53);
}

}  // namespace
}  // namespace qlp
