#include "commands/table_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/table_diff.h"
#include "commands/table_fixtures.h"
#include "commands/table_text.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "test_support.h"

namespace qlp {
namespace {

using nlohmann::json;
using test::TempDir;

using test::CommandRun;

CommandRun run(const std::vector<std::string>& arguments) { return test::runCommand(arguments); }

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> result;
    for (std::string line; std::getline(lines, line);) result.push_back(line);
    return result;
}

const char* const kHeadings =
    "  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX\n"
    "    OVER      BUT NOT OVER      TO BE WITHHELD IS:          OF EXCESS OVER:\n"
    "  ---------- --------------     -------------------------   ---------------\n";

TEST(ShowCommand, PrintsACurrentLayoutFileAsTheReportFormatsIt) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());
    const CommandRun r = run({"--show", dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string("LAYOUT: V26 (marker \"PRTAX.V26\")\n"
                                 "TABLES IN USE: 3\n"
                                 "\n"
                                 "FICA, SOCIAL SECURITY AND MEDICARE\n"
                                 "  FICA RATE 1:                 7.650 %\n"
                                 "  FICA RATE 2:                 7.651 %\n"
                                 "  FICA LIMIT:              55,500.00\n"
                                 "  FICA EXTRA LIMIT:         7,000.00\n"
                                 "  SOC SEC RATE 1:              6.200 %\n"
                                 "  SOC SEC RATE 2:              6.200 %\n"
                                 "  SOC SEC LIMIT:           55,500.00\n"
                                 "  MEDICARE RATE 1:             1.450 %\n"
                                 "  MEDICARE RATE 2:             1.450 %\n"
                                 "  MEDICARE LIMIT:         130,200.00\n"
                                 "\n"
                                 "CARRIED HEADER FIELDS\n"
                                 "  NUMBERS: 7, 8, 9\n"
                                 "  TEXTS: \"ACME\", \"\"\n"
                                 "\n"
                                 "SLOT 1: FD010392: FEDERAL WITHHOLDING - SINGLE\n"
                                 "  WAGE BASIS: GROSS             PERCENTAGE OF BASIS:   0.00000    TYPE: $\n"
                                 "  LIMIT:      0.00   STD DED:      0.00   EXEMP:  2,300.00  CREDIT:      0.00\n") +
                         kHeadings +
                         "        0.00       2,450.00           0.00 PLUS    0.00000          0.00\n"
                         "    2,450.00      22,750.00           0.00 PLUS   15.00000      2,450.00\n"
                         "   22,750.00      47,450.00       3,045.00 PLUS   28.00000     22,750.00\n"
                         "   47,450.00     999,999.99       9,961.00 PLUS   31.00000     47,450.00\n"
                         "\n"
                         "SLOT 2: (empty)\n"
                         "\n"
                         "SLOT 3: UT010192H: UTAH WITHHOLDING - SINGLE\n"
                         "  WAGE BASIS: NET OF FEDERAL    PERCENTAGE OF BASIS:  50.00000    TYPE: %\n"
                         "  LIMIT:  3,000.00   STD DED:  1,000.00   EXEMP:  1,730.00  CREDIT:     90.00\n" +
                         kHeadings +
                         "        0.00       1,300.00           0.00 PLUS    0.00000          0.00\n"
                         "    1,300.00     999,999.99          -5.94 PLUS    7.20000      1,300.00\n");
}

TEST(ShowCommand, PrintsALegacyFileWithoutTheCurrentOnlyFields) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::legacyLayoutFile());
    const CommandRun r = run({"--show", dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("LAYOUT: V25, legacy (marker \"PRTAX.V25\")\n"
                                 "TABLES IN USE: 2\n"
                                 "\n"
                                 "FICA, SOCIAL SECURITY AND MEDICARE\n"
                                 "  FICA RATE 1:                 7.650 %\n"
                                 "  FICA RATE 2:                 7.650 %\n"
                                 "  FICA LIMIT:              55,500.00\n"
                                 "  FICA EXTRA LIMIT:         7,000.00\n"
                                 "  SOC SEC RATE 1:              0.000 %\n"
                                 "  SOC SEC RATE 2:              0.000 %\n"
                                 "  SOC SEC LIMIT:                0.00\n"
                                 "  MEDICARE RATE 1:             0.000 %\n"
                                 "  MEDICARE RATE 2:             0.000 %\n"
                                 "  MEDICARE LIMIT:               0.00\n"
                                 "\n"
                                 "CARRIED HEADER FIELDS\n"
                                 "  NUMBERS: 0, 0, 0\n"
                                 "  TEXTS: \"\", \"\"\n"
                                 "\n"
                                 "SLOT 1: AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)\n"
                                 "  WAGE BASIS: GROSS\n"
                                 "  STD DED:      0.00   EXEMP:  2,300.00  CREDIT:      0.00\n") +
                         kHeadings +
                         "        0.00       2,450.00           0.00 PLUS    0.000            0.00\n"
                         "    2,450.00      22,750.00           0.00 PLUS    3.300        2,450.00\n"
                         "   22,750.00      47,450.00         669.90 PLUS    6.160       22,750.00\n"
                         "   47,450.00     999,999.99       2,191.42 PLUS    6.820       47,450.00\n"
                         "\n"
                         "SLOT 2: XX010192: CAF\u00e9 TAX\n"
                         "  WAGE BASIS: NET OF FEDERAL\n"
                         "  STD DED:  1,000.00   EXEMP:      0.00  CREDIT:      0.00\n" +
                         kHeadings + "        0.00     999,999.99           0.00 PLUS    1.500            0.00\n");
}

TEST(ShowCommand, ControlBytesOfAFileNeverReachTheTerminal) {
    TempDir dir;
    std::vector<uint8_t> bytes = test::currentLayoutFile();
    test::putText(bytes, 740, "FD01: \x1b]0;owned\x07\x1b[2J", 70);
    test::writeFile(dir.file("PRTAX.DAT"), bytes);
    const CommandRun r = run({"--show", dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_NE(r.out.find("SLOT 1: FD01: \u2190]0;owned\u2022\u2190[2J\n"), std::string::npos);
}

// The file as the program's own decoder reads it.
TaxTableSet decoded(const std::vector<uint8_t>& bytes, const TaxFileLayout& layout) {
    TaxTableSet set;
    EXPECT_TRUE(decodeTaxFile(bytes, set, layout).read());
    return set;
}

// A table object of an export read back into a table.
TaxTable tableFromJson(const json& j, bool current) {
    TaxTable t;
    t.name = j.at("name").get<std::string>();
    t.wageBasis = j.at("wageBasis").get<std::string>();
    if (current) {
        t.basisPercent = j.at("basisPercent").get<int32_t>();
        t.amountType = j.at("amountType").get<std::string>();
        t.limit = j.at("limit").get<int32_t>();
    }
    t.standardDeduction = j.at("standardDeduction").get<int32_t>();
    t.exemption = j.at("exemption").get<int32_t>();
    t.credit = j.at("credit").get<int32_t>();
    int k = 0;
    int32_t previous = 0;
    for (const json& b : j.at("brackets")) {
        ++k;
        EXPECT_EQ(b.at("over").get<int32_t>(), previous) << t.name << " bracket " << k;
        t.brackets[static_cast<size_t>(k)] = {b.at("notOver").get<int32_t>(), b.at("base").get<int32_t>(),
                                              b.at("percent").get<int32_t>()};
        previous = t.brackets[static_cast<size_t>(k)].notOver;
    }
    if (j.contains("note")) t.note = j.at("note").get<std::string>();
    return t;
}

// An export read back into a set, texts in the file's code page.
TaxTableSet setFromJson(const json& j) {
    TaxTableSet set;
    set.version = j.at("layout") == "V26" ? TaxFileVersion::V26 : TaxFileVersion::V25;
    const json& h = j.at("header");
    set.headerNumber1 = h.at("headerNumber1");
    set.headerText1 = h.at("headerText1");
    set.headerText2 = h.at("headerText2");
    set.headerNumber2 = h.at("headerNumber2");
    set.headerNumber3 = h.at("headerNumber3");
    set.headerNote = h.at("headerNote");
    set.tableCount = j.at("tableCount");
    for (const FicaField& field : ficaFields()) set.*field.value = j.at("fica").at(std::string(field.name));
    for (const json& table : j.at("tables"))
        set.slots[table.at("slot").get<size_t>()] = tableFromJson(table, set.version == TaxFileVersion::V26);
    return set;
}

TEST(ExportCommand, JsonReadBackEqualsTheDecodedTablesOfBothLayouts) {
    TempDir dir;
    struct Case {
        std::vector<uint8_t> bytes;
        const TaxFileLayout& layout;
    } cases[] = {{test::currentLayoutFile(), kTaxFileLayoutV26}, {test::legacyLayoutFile(), kTaxFileLayoutV25}};
    for (const Case& c : cases) {
        test::writeFile(dir.file("PRTAX.DAT"), c.bytes);
        const CommandRun r = run({"--export", dir.file("PRTAX.DAT"), "--format", "json"});
        ASSERT_EQ(r.status, 0) << r.err;
        TaxTableSet expected = decoded(c.bytes, c.layout);
        // Texts are exported in UTF-8; an empty slot holds no table and is
        // not exported.
        for (TaxTable& table : expected.slots) {
            table.name = utf8Text(table.name);
            if (table.name.empty()) table = TaxTable{};
        }
        EXPECT_EQ(setFromJson(json::parse(r.out)), expected) << c.layout.marker;
    }
}

TEST(ExportCommand, JsonOfALegacyFileMatchesItsLayout) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::legacyLayoutFile());
    const CommandRun r = run({"--export", dir.file("PRTAX.DAT")});  // JSON unless told otherwise
    ASSERT_EQ(r.status, 0) << r.err;
    const json expected = json::parse(R"j({
      "layout": "V25", "marker": "PRTAX.V25",
      "scales": {"money": 2, "rate": 3, "percent": 3},
      "header": {"headerNumber1": 0, "headerText1": "           ", "headerText2": "           ",
                 "headerNumber2": 0, "headerNumber3": 0, "headerNote": ")j" +
                                      std::string(171, ' ') + R"j("},
      "tableCount": 2,
      "fica": {"ficaRate1": 7650, "ficaRate2": 7650, "ficaLimit": 5550000, "ficaExtraLimit": 700000,
               "socialSecurityRate1": 0, "socialSecurityRate2": 0, "socialSecurityLimit": 0,
               "medicareRate1": 0, "medicareRate2": 0, "medicareLimit": 0},
      "tables": [
        {"slot": 1, "code": "AZ010492", "name": "AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)",
         "wageBasis": "G", "wageBasisText": "GROSS", "standardDeduction": 0, "exemption": 230000, "credit": 0,
         "brackets": [{"over": 0, "notOver": 245000, "base": 0, "percent": 0},
                      {"over": 245000, "notOver": 2275000, "base": 0, "percent": 3300},
                      {"over": 2275000, "notOver": 4745000, "base": 66990, "percent": 6160},
                      {"over": 4745000, "notOver": 99999999, "base": 219142, "percent": 6820}],
         "note": ")j" + std::string(65, ' ') +
                                      R"j(X"},
        {"slot": 2, "code": "XX010192", "name": "XX010192: CAFé TAX",
         "wageBasis": "N", "wageBasisText": "NET OF FEDERAL", "standardDeduction": 100000, "exemption": 0, "credit": 0,
         "brackets": [{"over": 0, "notOver": 99999999, "base": 0, "percent": 1500}],
         "note": ")j" + std::string(66, ' ') +
                                      R"j("}
      ],
      "reserved": [{"at": 61, "file": "202020202020202020202020202020202020202020202020", "fields": "000000000000000000000000000000000000000000000000"}]
      })j");
    EXPECT_EQ(json::parse(r.out), expected);
}

TEST(ExportCommand, CsvHasOneRowPerBracketWithExactDecimals) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());
    const CommandRun r = run({"--export", dir.file("PRTAX.DAT"), "--format=csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "slot,code,name,wageBasis,wageBasisText,basisPercent,amountType,limit,standardDeduction,exemption,credit,"
              "bracket,over,notOver,base,percent\n"
              "1,FD010392,FD010392: FEDERAL WITHHOLDING - "
              "SINGLE,0,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,1,0.00,2450.00,0.00,0.00000\n"
              "1,FD010392,FD010392: FEDERAL WITHHOLDING - "
              "SINGLE,0,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,2,2450.00,22750.00,0.00,15.00000\n"
              "1,FD010392,FD010392: FEDERAL WITHHOLDING - "
              "SINGLE,0,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,3,22750.00,47450.00,3045.00,28.00000\n"
              "1,FD010392,FD010392: FEDERAL WITHHOLDING - "
              "SINGLE,0,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,4,47450.00,999999.99,9961.00,31.00000\n"
              "3,UT010192H,UT010192H: UTAH WITHHOLDING - SINGLE,1,NET OF "
              "FEDERAL,50.00000,1,3000.00,1000.00,1730.00,90.00,1,0.00,1300.00,0.00,0.00000\n"
              "3,UT010192H,UT010192H: UTAH WITHHOLDING - SINGLE,1,NET OF "
              "FEDERAL,50.00000,1,3000.00,1000.00,1730.00,90.00,2,1300.00,999999.99,-5.94,7.20000\n");

    test::writeFile(dir.file("OLD.DAT"), test::legacyLayoutFile());
    const CommandRun legacy = run({"--format", "CSV", "--export", dir.file("OLD.DAT")});
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    const std::vector<std::string> rows = linesOf(legacy.out);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2],
              "1,AZ010492,AZ010492: ARIZONA WITHHOLDING - SINGLE (22% "
              "RATE),G,GROSS,,,,0.00,2300.00,0.00,2,2450.00,22750.00,0.00,3.300");
    EXPECT_EQ(rows[5],
              "2,XX010192,XX010192: CAF\u00e9 TAX,N,NET OF FEDERAL,,,,1000.00,0.00,0.00,1,0.00,999999.99,0.00,1.500");
}

TEST(ExportCommand, OutputFileIsWrittenWholeAndNeverReplacesATaxFile) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::currentLayoutFile());
    const CommandRun toFile = run({"--export", dir.file("PRTAX.DAT"), "--output", dir.file("tables.json")});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(textOf(test::readFile(dir.file("tables.json"))), run({"--export", dir.file("PRTAX.DAT")}).out);

    // Pointed at the tax file itself (or a backup of one), the export refuses.
    const CommandRun onto = run({"--export", dir.file("PRTAX.DAT"), "--output", dir.file("PRTAX.DAT")});
    EXPECT_EQ(onto.status, 1);
    EXPECT_EQ(onto.err,
              "qlptax: " + dir.file("PRTAX.DAT") + ": it is a payroll tax table file; an export never replaces one\n");
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), test::currentLayoutFile());

    const CommandRun nowhere = run({"--export-builtin", "--output", dir.file("missing/tables.csv"), "--format", "csv"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "qlptax: " + dir.file("missing/tables.csv") + ": cannot write it: the folder " +
                               dir.file("missing") + " does not exist\n");

    // Only the input and the one export are left: no temporary file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(ExportBuiltInCommand, JsonHoldsEveryBuiltInTableInStorageOrder) {
    const CommandRun r = run({"--export-builtin"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j.at("release"), "92.06.00");
    EXPECT_EQ(j.at("releaseDate"), "June, 1992");
    EXPECT_EQ(j.at("scales"), json::parse(R"j({"money": 2, "rate": 3, "percent": 5})j"));
    EXPECT_EQ(j.at("fica"), json::parse(R"j({"ficaRate1": 7650, "ficaRate2": 7650, "ficaLimit": 5550000,
        "ficaExtraLimit": 700000, "socialSecurityRate1": 6200, "socialSecurityRate2": 6200,
        "socialSecurityLimit": 5550000, "medicareRate1": 1450, "medicareRate2": 1450, "medicareLimit": 13020000})j"));

    const json& tables = j.at("tables");
    ASSERT_EQ(tables.size(), 2u + 254u);
    EXPECT_EQ(tables[0].at("code"), "FD010392");
    EXPECT_EQ(tables[1].at("code"), "FD020392");
    EXPECT_EQ(tables[2].at("code"), "AL010291");
    EXPECT_EQ(tables.back().at("code"), "WY010000");

    // Both forms of the Arizona tables, as the catalogue holds them.
    const auto byCode = [&](const std::string& code) {
        for (const json& t : tables)
            if (t.at("code") == code) return t;
        return json();
    };
    EXPECT_EQ(byCode("AZ010492H"),
              json::parse(R"j({"code": "AZ010492H", "name": "AZ010492H: ARIZONA WITHHOLDING (22% RATE)",
        "wageBasis": "4", "wageBasisText": "FEDERAL", "basisPercent": 0, "amountType": "0", "limit": 0,
        "standardDeduction": 0, "exemption": 0, "credit": 0,
        "brackets": [{"over": 0, "notOver": 99999999, "base": 0, "percent": 2200000}]})j"));
    EXPECT_EQ(byCode("AZ010492").at("brackets"),
              json::parse(R"j([{"over": 0, "notOver": 245000, "base": 0, "percent": 0},
        {"over": 245000, "notOver": 2275000, "base": 0, "percent": 330000},
        {"over": 2275000, "notOver": 4745000, "base": 66990, "percent": 616000},
        {"over": 4745000, "notOver": 99999999, "base": 219142, "percent": 682000}])j"));

    // Every table reads back as the catalogue loads it.
    const CatalogueIndex& index = catalogueIndex();
    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    TaxState state;
    for (size_t i = 0; i < positions.size(); ++i) {
        TaxTable expected;
        readBuiltInTable(state, positions[i], expected);
        EXPECT_EQ(tableFromJson(tables[i], true), expected) << expected.name;
    }
}

TEST(ExportBuiltInCommand, CsvHasARowForEveryBuiltInBracket) {
    const CommandRun r = run({"--export-builtin", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = linesOf(r.out);
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[0],
              "code,name,wageBasis,wageBasisText,basisPercent,amountType,limit,standardDeduction,exemption,credit,"
              "bracket,over,notOver,base,percent");
    EXPECT_EQ(rows[1],
              "FD010392,FD010392: FEDERAL WITHHOLDING - "
              "SINGLE,G,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,1,0.00,2450.00,0.00,0.00000");
    EXPECT_EQ(rows[5],
              "FD020392,\"FD020392: FEDERAL WITHHOLDING - MARRIED, "
              "JOINT\",G,GROSS,0.00000,0,0.00,0.00,2300.00,0.00,1,0.00,6000.00,0.00,0.00000");
    EXPECT_EQ(rows.back(),
              "WY010000,WY010000: WYOMING WITHHOLDING - (NO "
              "TAX),G,GROSS,0.00000,0,0.00,0.00,0.00,0.00,1,0.00,999999.99,0.00,0.00000");
    size_t brackets = 0;
    const json exported = json::parse(run({"--export-builtin"}).out);
    for (const json& t : exported.at("tables")) brackets += t.at("brackets").size();
    EXPECT_EQ(rows.size(), 1 + brackets);
}

TEST(DiffCommand, FindsAChangedBracketAndAChangedFicaValue) {
    TempDir dir;
    std::vector<uint8_t> changed = test::currentLayoutFile();
    test::putInt32(changed, test::kCurrentFicaRate1, 7500);
    test::putInt32(changed, test::kCurrentSlot1Percent2, 1600000);
    test::writeFile(dir.file("BACKUP.DAT"), test::currentLayoutFile());
    test::writeFile(dir.file("PRTAX.DAT"), changed);

    const CommandRun r = run({"--diff", dir.file("BACKUP.DAT"), dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "--- " + dir.file("BACKUP.DAT") + "\n+++ " + dir.file("PRTAX.DAT") +
                         "\n"
                         "FICA RATE 1: 7.650 -> 7.500\n"
                         "SLOT 1 (FD010392), BRACKET 2, PLUS: 15.00000 -> 16.00000\n");

    const CommandRun same = run({"--diff", dir.file("BACKUP.DAT"), dir.file("BACKUP.DAT")});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
}

TEST(DiffCommand, ReportsTablesAddedAndReplacedAndLayoutsThatDiffer) {
    TempDir dir;
    std::vector<uint8_t> grown = test::currentLayoutFile();
    test::putInt16(grown, test::kCurrentTableCount, 4);
    test::appendCurrentRecord(grown, 4, "WY010000: WYOMING WITHHOLDING - (NO TAX)");
    test::putText(grown, 2220, "UT020192H: UTAH WITHHOLDING - MARRIED", 70);
    test::writeFile(dir.file("A.DAT"), test::currentLayoutFile());
    test::writeFile(dir.file("B.DAT"), grown);
    const CommandRun r = run({"--diff", dir.file("A.DAT"), dir.file("B.DAT")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "--- " + dir.file("A.DAT") + "\n+++ " + dir.file("B.DAT") +
                         "\n"
                         "TABLES IN USE: 3 -> 4\n"
                         "SLOT 3 (UT010192H), NAME: \"UT010192H: UTAH WITHHOLDING - SINGLE\" -> \"UT020192H: UTAH "
                         "WITHHOLDING - MARRIED\"\n"
                         "SLOT 4: only in the second file: \"WY010000: WYOMING WITHHOLDING - (NO TAX)\"\n");

    test::writeFile(dir.file("OLD.DAT"), test::legacyLayoutFile());
    const CommandRun layouts = run({"--diff", dir.file("A.DAT"), dir.file("OLD.DAT")});
    EXPECT_EQ(layouts.status, 1);
    EXPECT_NE(layouts.out.find("\nLAYOUT: V26 -> V25\n"), std::string::npos) << layouts.out;
    EXPECT_NE(layouts.out.find("\nSLOT 1 (FD010392), NAME: \"FD010392: FEDERAL WITHHOLDING - SINGLE\" -> \"AZ010492: "
                               "ARIZONA WITHHOLDING - SINGLE (22% RATE)\"\n"),
              std::string::npos);
    EXPECT_NE(layouts.out.find("\nSLOT 3: only in the first file: \"UT010192H: UTAH WITHHOLDING - SINGLE\"\n"),
              std::string::npos);
}

TEST(DiffCommand, TheTwoLayoutsCompareByValue) {
    const TaxTableSet legacy = decoded(test::legacyLayoutFile(), kTaxFileLayoutV25);
    // The same tables as a current set holds them: 5-decimal percentages,
    // the basis as a digit, header texts padded to the wider fields.
    TaxTableSet current = legacy;
    current.version = TaxFileVersion::V26;
    current.headerText1 = std::string(20, ' ');
    for (TaxTable& table : current.slots) {
        for (TaxBracket& bracket : table.brackets) bracket.percent *= 100;
        if (table.wageBasis == "G") table.wageBasis = "0";
    }
    EXPECT_EQ(diffTaxSets(legacy, current), std::vector<std::string>{"LAYOUT: V25 -> V26"});

    current.slots[1].brackets[2].percent = 330001;
    current.slots[2].wageBasis = "2";
    EXPECT_EQ(
        diffTaxSets(legacy, current),
        (std::vector<std::string>{"LAYOUT: V25 -> V26", "SLOT 1 (AZ010492), BRACKET 2, PLUS: 3.300 -> 3.30001",
                                  "SLOT 2 (XX010192), WAGE BASIS: \"N\" (NET OF FEDERAL) -> \"2\" (NET OF FICA)"}));
}

TEST(TableCommands, FilesThatCannotBeUsedGiveOneLineAndWriteNothing) {
    TempDir dir;
    std::vector<uint8_t> truncated = test::currentLayoutFile();
    truncated.resize(2000);
    std::vector<uint8_t> tooMany = test::currentLayoutFile();
    test::putInt16(tooMany, test::kCurrentTableCount, 27);
    std::vector<uint8_t> lowerCase = test::currentLayoutFile();
    test::putText(lowerCase, 0, "prtax.v26", 9);
    std::vector<uint8_t> header = test::currentLayoutFile();
    header.resize(100);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"EMPTY.DAT", {}, "the file is empty"},
        {"SHORT.DAT", {'P', 'R', 'T', 'A', 'X'}, "too short for a payroll tax table file (5 bytes)"},
        {"FOREIGN.DAT", std::vector<uint8_t>(300, 'x'),
         "not a payroll tax table file (it starts with neither \"PRTAX.V26\" nor \"PRTAX.V25\")"},
        {"LOWER.DAT", lowerCase, "corrupted: its marker is not exactly \"PRTAX.V26\""},
        {"HEADER.DAT", header, "corrupted: it ends inside the header (100 of 256 bytes)"},
        {"COUNT.DAT", tooMany, "corrupted: it claims 27 tables, a file holds 0 to 26"},
        {"CUT.DAT", truncated, "corrupted: it ends inside the table records (2000 bytes, 3 tables need 2961)"},
        {"MISSING.DAT", {}, "cannot read it: no such file"},
        {"SUBDIR", {}, "cannot read it: is a directory"},
    };
    std::filesystem::create_directory(dir.file("SUBDIR"));
    test::writeFile(dir.file("GOOD.DAT"), test::currentLayoutFile());
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (std::string(c.name) != "MISSING.DAT" && std::string(c.name) != "SUBDIR") test::writeFile(path, c.bytes);
        const std::string line = "qlptax: " + path + ": " + c.reason + "\n";
        const CommandRun show = run({"--show", path});
        EXPECT_EQ(show.status, 1) << c.name;
        EXPECT_EQ(show.err, line);
        EXPECT_EQ(show.out, "");
        const CommandRun exported = run({"--export", path, "--output", dir.file("out.json")});
        EXPECT_EQ(exported.status, 1) << c.name;
        EXPECT_EQ(exported.err, line);
        EXPECT_FALSE(test::pathExists(dir.file("out.json"))) << c.name;
        // diff(1) has status 2 for trouble, whichever side it is on.
        const CommandRun diff = run({"--diff", dir.file("GOOD.DAT"), path});
        EXPECT_EQ(diff.status, 2) << c.name;
        EXPECT_EQ(diff.err, line);
        EXPECT_EQ(diff.out, "");
    }
}

// A company file past the size limit (here a sparse tail) is no company
// file: every command that reads one refuses it as the session's open does,
// rather than reading its first part.
TEST(TableCommands, AFileOverTheSizeLimitIsRefusedByEveryReader) {
    TempDir dir;
    const std::string path = dir.file("HUGE.DAT");
    test::writeFile(path, test::currentLayoutFile());
    std::filesystem::resize_file(path, kLargestTaxFile + 1);
    test::writeFile(dir.file("GOOD.DAT"), test::currentLayoutFile());
    const std::string line = "qlptax: " + path + ": too large for a payroll tax table file\n";
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--show", path}, 1},
        {{"--export", path, "--output", dir.file("out.json")}, 1},
        {{"--diff", dir.file("GOOD.DAT"), path}, 2},
        {{"--check", path}, 2},
        {{"--outdated", path}, 2},
        {{"--withhold", "6", "--wage", "500", "--period", "weekly", path}, 1},
    };
    for (const auto& c : cases) {
        const CommandRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments[0];
        EXPECT_EQ(r.err, line) << c.arguments[0];
        EXPECT_EQ(r.out, "") << c.arguments[0];
    }
    EXPECT_FALSE(test::pathExists(dir.file("out.json")));

    // The session's reader says the same of the file under its DOS name.
    DosFileSystem files;
    TaxTableSet set;
    const TaxFileOutcome session = readTaxFile(files, "HUGE.DAT", set, kTaxFileLayoutV26);
    EXPECT_EQ(session.status, TaxFileStatus::Unreadable);
    EXPECT_EQ(session.dosError, dos::kFileTooLarge);
    EXPECT_EQ(readHostTaxFile(files, path, set).dosError, dos::kFileTooLarge);
    EXPECT_EQ(set, TaxTableSet{});
}

TEST(TableCommands, UsageErrorsGiveStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--show"}, "--show needs a file"},
        {{"--show", "A", "B"}, "too many files for --show: 'B'"},
        {{"--diff", "A"}, "--diff needs two files"},
        {{"--export", "A", "--format", "xml"}, "--format takes json, csv or catalogue, not 'xml'"},
        {{"--export", "A", "--output"}, "--output needs a value"},
        {{"--show", "A", "--format", "csv"}, "--format goes with --export or --export-builtin, not --show"},
        {{"--print-tables", "--format", "csv"}, "--format goes with --export or --export-builtin, not --print-tables"},
        {{"--diff", "A", "B", "--output", "X"},
         "--output goes with --export, --export-builtin, --print-tables or --withhold-file, not --diff"},
        {{"--output", "X"}, "--format and --output go with --export, --export-builtin or --print-tables"},
        {{"--range", "AL:AM"}, "--range goes with --print-tables"},
        {{"--export-builtin", "--company-version", "V25"},
         "--company-version goes with --print-tables, --import, --withhold or --withhold-file, not --export-builtin"},
        {{"--print-tables", "--range", "AL"}, "--range takes FROM:TO, e.g. --range AL:AM"},
        {{"--print-tables", "--company-version", "V24"}, "--company-version takes V26 or V25, not 'V24'"},
        {{"--print-tables", "FILE"}, "too many files for --print-tables: 'FILE'"},
        {{"--show", "A", "--export", "B"},
         "one of --show, --export, --export-builtin, --diff, --diff-years, --print-tables, --import, --check, "
         "--outdated, --withhold and --withhold-file at a time"},
        {{"--show", "A", "--bogus"}, "unknown option --bogus"},
        {{"--export-builtin=A"}, "unknown option --export-builtin=A"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "qlptax: " + c.message + "\nTry 'qlptax --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(TableCommands, DoubleDashEndsTheOptions) {
    TempDir dir;
    test::writeFile(dir.file("--odd.dat"), test::legacyLayoutFile());
    const CommandRun r = run({"--show", "--", dir.file("--odd.dat")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("LAYOUT: V25", 0), 0u);
}

}  // namespace
}  // namespace qlp
