// --import: an export of either layout rebuilds its file byte for byte; an
// edited export imports into exactly its edit; anything wrong writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/authoring_fixtures.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

using nlohmann::json;
using test::CommandRun;
using test::TempDir;

CommandRun run(const std::vector<std::string>& arguments) { return test::runCommand(arguments); }

// The demo installation's company files: CO1 of the current layout, CO2 of
// the legacy one.
void writeDemo(const TempDir& dir) {
    ASSERT_EQ(std::system((std::string("'") + QLPTAX_DEMO_TOOL + "' '" + dir.file("demo") + "' >/dev/null").c_str()),
              0);
}

// Every field at the edge of what a file and --check allow, and every byte
// the fields do not give set to something other than what a writer leaves:
// control and high bytes in the carried texts and notes, the unused header
// bytes, blanks in the social security fields, a tail past the records.
std::vector<uint8_t> extremesFile(TaxFileVersion version) {
    const bool current = version == TaxFileVersion::V26;
    TaxTableSet set = test::cleanSet(version, {});
    set.headerNumber1 = std::numeric_limits<int32_t>::min();
    set.headerNumber2 = std::numeric_limits<int32_t>::max();
    set.headerNumber3 = -1;
    const size_t textWidth = current ? 20 : 11;
    for (size_t i = 0; i < textWidth; ++i) {
        set.headerText1 += static_cast<char>(i);         // NUL and control bytes
        set.headerText2 += static_cast<char>(0xEC + i);  // up to 0xFF
    }
    for (int b = 0; b < (current ? 153 : 171); ++b) set.headerNote += static_cast<char>(255 - b);
    TaxTable& t = set.slots[3];
    t.name = current ? "WI990192H: EXTREMES \x1b]0;TITLE\x07 \x82\xfe" : "WI990192: EXTREMES \x1b]0;TITLE\x07 \x82\xfe";
    t.wageBasis = current ? "6" : "N";
    t.standardDeduction = 99999999;
    t.exemption = 99999999;
    t.credit = 99999999;
    if (current) {
        t.basisPercent = 10000000;
        t.amountType = "1";
        t.limit = 99999999;
    }
    const int brackets = current ? kMaxBrackets : kLegacyBrackets;
    const int32_t full = current ? 10000000 : 100000;
    for (int k = 1; k <= brackets; ++k) {
        // Each bracket at 100 %: its amount is the bound below it.
        t.brackets[k] = {k == brackets ? kNoUpperBound : k * 1000000, k == 1 ? -99999999 : (k - 1) * 1000000 - 99999999,
                         full};
    }
    for (int c = 0; c < (current ? 49 : 66); ++c) t.note += static_cast<char>(c * 5);
    set.tableCount = 3;
    std::vector<uint8_t> bytes = test::fileOf(set);
    const size_t socialSecurity = current ? 79 : 61;
    for (size_t i = 0; i < 24; ++i) bytes[socialSecurity + i] = ' ';
    const size_t slot3 = (current ? 740 : 256) * 3;
    test::putText(bytes, slot3, "\t" + t.name, 70);  // a name that starts with a tab reads trimmed
    if (current) {
        for (size_t i = 256; i < 740; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    }
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

TEST(ImportCommand, AnExportRebuildsItsFileByteForByte) {
    TempDir dir;
    writeDemo(dir);
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {{"demo CO1 (V26)", test::readFile(dir.file("demo/CO1/PRTAX.DAT"))},
                                     {"demo CO2 (V25)", test::readFile(dir.file("demo/CO2/PRTAX.DAT"))},
                                     {"extremes V26", extremesFile(TaxFileVersion::V26)},
                                     {"extremes V25", extremesFile(TaxFileVersion::V25)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir.file("PRTAX.DAT"), c.bytes);
        ASSERT_EQ(run({"--check", dir.file("PRTAX.DAT")}).status, 0);
        const CommandRun exported = run({"--export", dir.file("PRTAX.DAT"), "--output", dir.file("tables.json")});
        ASSERT_EQ(exported.status, 0) << exported.err;

        // Into a new file, and over an existing file of the same layout.
        std::remove(dir.file("NEW.DAT").c_str());
        CommandRun imported = run({"--import", dir.file("tables.json"), "--into", dir.file("NEW.DAT")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(test::readFile(dir.file("NEW.DAT")), c.bytes);
        test::writeFile(dir.file("OLD.DAT"), test::fileOf(test::cleanSet(
                                                 c.bytes[8] == '6' ? TaxFileVersion::V26 : TaxFileVersion::V25, {})));
        imported = run({"--import", dir.file("tables.json"), "--into", dir.file("OLD.DAT")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(test::readFile(dir.file("OLD.DAT")), c.bytes);

        // A CSV holds the tables only; into a copy of its file it changes nothing.
        ASSERT_EQ(
            run({"--export", dir.file("PRTAX.DAT"), "--format", "csv", "--output", dir.file("tables.csv")}).status, 0);
        test::writeFile(dir.file("COPY.DAT"), c.bytes);
        imported = run({"--import", dir.file("tables.csv"), "--into", dir.file("COPY.DAT")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        if (c.name.starts_with("demo")) {
            EXPECT_EQ(test::readFile(dir.file("COPY.DAT")), c.bytes);
        }
        EXPECT_EQ(run({"--diff", dir.file("PRTAX.DAT"), dir.file("COPY.DAT")}).out, "");
    }
}

TEST(ImportCommand, AnEditedExportImportsIntoExactlyThatEdit) {
    TempDir dir;
    writeDemo(dir);
    const std::string company = dir.file("demo/CO1/PRTAX.DAT");
    const std::vector<uint8_t> before = test::readFile(company);
    json j = json::parse(run({"--export", company}).out);
    json& table = j.at("tables").at(2);
    json& last = table.at("brackets").back();
    const std::string code = table.at("code");
    last.at("percent") = last.at("percent").get<int>() + 7000;  // the top rate, on which no amount depends
    test::writeFile(dir.file("edited.json"), j.dump(1));
    const CommandRun imported = run({"--import", dir.file("edited.json"), "--into", company});
    ASSERT_EQ(imported.status, 0) << imported.err;

    test::writeFile(dir.file("BEFORE.DAT"), before);
    const CommandRun diff = run({"--diff", dir.file("BEFORE.DAT"), company});
    EXPECT_EQ(diff.status, 1);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = diff.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(diff.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << diff.out;  // the two file names and one difference
    EXPECT_NE(lines[2].find("SLOT 3"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("BRACKET " + std::to_string(table.at("brackets").size()) + ", PLUS"), std::string::npos)
        << lines[2];
    EXPECT_EQ(code, "WI010681");
}

TEST(ImportCommand, AnythingWrongWritesNothingAndNamesTableAndField) {
    TempDir dir;
    const std::vector<uint8_t> current = test::fileOf(test::cleanSet(TaxFileVersion::V26, {"WI01"}));
    const std::vector<uint8_t> legacy = test::fileOf(test::cleanSet(TaxFileVersion::V25, {"AZ01"}));
    test::writeFile(dir.file("CUR.DAT"), current);
    test::writeFile(dir.file("LEG.DAT"), legacy);
    const json currentJson = json::parse(run({"--export", dir.file("CUR.DAT")}).out);
    const json legacyJson = json::parse(run({"--export", dir.file("LEG.DAT")}).out);

    const auto edited = [](json j, const std::function<void(json&)>& edit) {
        edit(j);
        return j.dump();
    };
    const struct Case {
        const char* what;
        std::string input;
        std::string into;
        std::string message;  // a line of the error output
    } cases[] = {
        {"ten brackets in a legacy file",
         edited(legacyJson,
                [](json& j) {
                    for (int i = 0; i < 6; ++i)
                        j["tables"][2]["brackets"].insert(j["tables"][2]["brackets"].begin(),
                                                          j["tables"][2]["brackets"][0]);
                }),
         "LEG.DAT", "SLOT 3 (AZ010492), brackets: 10 brackets, a legacy file holds 9"},
        {"a current-only field in a legacy file", edited(legacyJson, [](json& j) { j["tables"][2]["limit"] = 0; }),
         "LEG.DAT", "SLOT 3 (AZ010492), limit: a field of the current layout, which a legacy file cannot hold"},
        {"the other layout", currentJson.dump(), "LEG.DAT",
         "layout: the export is of a V26 file, the company's file is V25"},
        {"an amount that does not add up",
         edited(currentJson, [](json& j) { j["tables"][2]["brackets"][1]["base"] = 1; }), "CUR.DAT",
         "SLOT 3 (WI010681): error: BRACKET 2, TO BE WITHHELD: 0.01, the brackets below give 367.50"},
        {"a character the code page lacks",
         edited(currentJson, [](json& j) { j["tables"][2]["name"] = "WI010681: \u20ac"; }), "CUR.DAT",
         "SLOT 3 (WI010681), name: holds \"\u20ac\", which code page 437 has no byte for"},
        {"a name too long for the file",
         edited(currentJson, [](json& j) { j["tables"][2]["name"] = "WI010681: " + std::string(61, 'X'); }), "CUR.DAT",
         "SLOT 3 (WI010681), name: 71 characters, the file holds 70"},
        {"a number out of range", edited(currentJson, [](json& j) { j["fica"]["ficaLimit"] = 4294967296LL; }),
         "CUR.DAT", "fica, ficaLimit: not a whole number from -2147483648 to 2147483647"},
        {"a slot twice", edited(currentJson, [](json& j) { j["tables"][1]["slot"] = 1; }), "CUR.DAT",
         "SLOT 1 (FD020392): a second table for the slot"},
        {"not JSON", "{\"layout\": ", "CUR.DAT", "not JSON: "},
        {"a CSV without its heading", "slot,name\n3,X\n", "CUR.DAT", "CSV heading: no column \"wageBasis\""},
        {"a CSV for a file that is not there", "slot,name\n", "NONE.DAT", "CSV: a CSV export holds the tables only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(dir.file("input"), c.input);
        const CommandRun r = run({"--import", dir.file("input"), "--into", dir.file(c.into)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("qlptax: " + dir.file("input") + ": " + c.message), std::string::npos) << r.err;
        EXPECT_EQ(test::readFile(dir.file("CUR.DAT")), current);
        EXPECT_EQ(test::readFile(dir.file("LEG.DAT")), legacy);
        EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"CUR.DAT", "LEG.DAT", "input"}));
    }

    // A target that is no company file stays as it is.
    test::writeFile(dir.file("README"), std::string("notes on the payroll of 1992\n"));
    const CommandRun notTaxFile = run({"--import", dir.file("input"), "--into", dir.file("README")});
    EXPECT_EQ(notTaxFile.status, 1);
    EXPECT_EQ(notTaxFile.err.rfind("qlptax: " + dir.file("README") + ": not a payroll tax table file", 0), 0u)
        << notTaxFile.err;
    EXPECT_EQ(test::readFile(dir.file("README")), test::bytesOf("notes on the payroll of 1992\n"));
}

// Values a file may hold on purpose are warnings: the file's own export
// imports back byte for byte, telling them.
TEST(ImportCommand, WarningsDoNotBlockAnUneditedExport) {
    TempDir dir;
    TaxTableSet oldRates = test::cleanSet(TaxFileVersion::V26, {"WI01"});
    oldRates.ficaRate1 = oldRates.ficaRate2 = 7510;  // before the rates were split this way
    TaxTableSet twoSlots = test::cleanSet(TaxFileVersion::V25, {"AZ01"});
    twoSlots.slots[4] = twoSlots.slots[3];
    twoSlots.tableCount = 4;
    const struct {
        const char* what;
        TaxTableSet set;
        std::string warning;
    } cases[] = {
        {"a FICA rate that is not its parts", oldRates,
         "FICA BLOCK: warning: FICA RATE 1: 7.510 % is not social security plus medicare (7.650 %)"},
        {"one table in two slots", twoSlots, "SLOT 4 (AZ010492): warning: CODE: the same code as slot 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = test::fileOf(c.set);
        test::writeFile(dir.file("PRTAX.DAT"), bytes);
        const CommandRun checked = run({"--check", dir.file("PRTAX.DAT")});
        EXPECT_EQ(checked.status, 0) << checked.out;
        EXPECT_NE(checked.out.find(c.warning + "\n"), std::string::npos) << checked.out;
        for (const char* format : {"json", "csv"}) {
            SCOPED_TRACE(format);
            const std::string exportFile = dir.file(std::string("tables.") + format);
            ASSERT_EQ(run({"--export", dir.file("PRTAX.DAT"), "--format", format, "--output", exportFile}).status, 0);
            const CommandRun imported = run({"--import", exportFile, "--into", dir.file("PRTAX.DAT")});
            EXPECT_EQ(imported.status, 0) << imported.err;
            EXPECT_NE(imported.err.find("qlptax: " + exportFile + ": " + c.warning + "\n"), std::string::npos)
                << imported.err;
            EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), bytes);
        }
    }
}

// The check is of the bytes that would be written, the reserved bytes of
// the export put back; a field the import does not take, or a derived one
// that is not what the import works out, is named and refused.
TEST(ImportCommand, WhatWouldBeWrittenIsCheckedAndEveryFieldIsTaken) {
    TempDir dir;
    // Six tables: the table count's bytes are 06 00.
    const std::vector<uint8_t> current =
        test::fileOf(test::cleanSet(TaxFileVersion::V26, {"WI01", "WI02", "WI03", "WI04"}));
    test::writeFile(dir.file("CUR.DAT"), current);
    const json exported = json::parse(run({"--export", dir.file("CUR.DAT")}).out);
    const auto edited = [&](const std::function<void(json&)>& edit) {
        json j = exported;
        edit(j);
        return j.dump();
    };
    const struct {
        const char* what;
        std::string input;
        std::string message;
    } cases[] = {
        {"a reserved entry over the table count", edited([](json& j) {
             j["reserved"] = json::array({{{"at", 77}, {"file", "1b00"}, {"fields", "0600"}}});
         }),
         "the result would not be a payroll tax table file: it would claim 27 tables, a file holds 0 to 26"},
        {"a reserved entry over EXEMP of slot 3", edited([](json& j) {
             j["reserved"] = json::array({{{"at", 2304}, {"file", "ffffffff"}, {"fields", "00000000"}}});
             j["tables"][2]["exemption"] = 0;
         }),
         "SLOT 3 (WI010681): error: EXEMP: -0.01 is outside 0.00 to 999,999.99"},
        {"a reserved entry over the marker", edited([](json& j) {
             j["reserved"] = json::array({{{"at", 0}, {"file", "58"}, {"fields", "50"}}});
         }),
         "the result would not be a payroll tax table file: its first bytes would not be the marker"},
        {"an edited code", edited([](json& j) { j["tables"][2]["code"] = "WI020681"; }),
         "SLOT 3 (WI020681), code: \"WI020681\" is not \"WI010681\", which the name gives"},
        {"an edited lower bound", edited([](json& j) { j["tables"][2]["brackets"][1]["over"] = 1; }),
         "SLOT 3 (WI010681), BRACKET 2, over: 1 is not "},
        {"an edited basis text", edited([](json& j) { j["tables"][2]["wageBasisText"] = "NET OF FICA"; }),
         "SLOT 3 (WI010681), wageBasisText: \"NET OF FICA\" is not \"GROSS\", which wageBasis gives"},
        {"a field of no export", edited([](json& j) { j["tables"][2]["comment"] = "mine"; }),
         "SLOT 3 (WI010681), comment: not a field of an export of qlptax"},
        {"a field of no export at the top", edited([](json& j) { j["tables2"] = json::array(); }),
         "file, tables2: not a field of an export of qlptax"},
        {"a CSV with a derived column edited",
         "slot,code,name,wageBasis,wageBasisText,basisPercent,amountType,limit,standardDeduction,exemption,credit,"
         "bracket,over,notOver,base,percent\n"
         "3,XX010681,WI010681: X,0,GROSS,0.00000,0,0.00,0.00,0.00,0.00,1,0.00,999999.99,0.00,0.00000\n",
         "row 2, SLOT 3 (XX010681), code: \"XX010681\" is not \"WI010681\", which the name gives"},
        {"a CSV with a column of no export", "slot,name,colour\n3,X,red\n",
         "CSV heading: the column \"colour\" is not one of an export of qlptax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(dir.file("input"), c.input);
        const CommandRun r = run({"--import", dir.file("input"), "--into", dir.file("CUR.DAT")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("qlptax: " + dir.file("input") + ": " + c.message), std::string::npos) << r.err;
        EXPECT_EQ(test::readFile(dir.file("CUR.DAT")), current);
        EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"CUR.DAT", "input"}));
    }
}

TEST(ImportCommand, AFileThatIsNoExportGetsOneLine) {
    TempDir dir;
    const std::vector<uint8_t> current = test::fileOf(test::cleanSet(TaxFileVersion::V26, {"WI01"}));
    test::writeFile(dir.file("CUR.DAT"), current);
    for (const std::string& input : {std::string("Dear payroll,\nname,rate,amount\n\x01\x02\n"), std::string(),
                                     std::string("[1, 2]"), std::string("{\"name\": \"WI010681: X\"}")}) {
        test::writeFile(dir.file("garbage"), input);
        const CommandRun r = run({"--import", dir.file("garbage"), "--into", dir.file("CUR.DAT")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("qlptax: " + dir.file("garbage") + ": not a JSON or CSV export of qlptax: ", 0), 0u)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(test::readFile(dir.file("CUR.DAT")), current);
    }
    // A JSON export saved with a byte-order mark is still a JSON export.
    test::writeFile(dir.file("bom.json"), "\xEF\xBB\xBF" + run({"--export", dir.file("CUR.DAT")}).out);
    const CommandRun bom = run({"--import", dir.file("bom.json"), "--into", dir.file("NEW.DAT")});
    EXPECT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(test::readFile(dir.file("NEW.DAT")), current);
}

}  // namespace
}  // namespace qlp
