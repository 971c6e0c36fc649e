#include "report/tax_table_report.h"
#include "printing/tax_table_print.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "printing/print_options.h"
#include "session/session_fixture.h"
#include "taxdata/catalogue.h"
#include "test_support.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

// A company of the given version with its catalogue list, printing with the
// default printer (the plain COMMON.DAT has none), in a temporary directory.
struct ReportRig : test::ProgramRig {
    test::TempDir dir;
    explicit ReportRig(TaxFileVersion version = TaxFileVersion::V26) {
        p.taxSet.version = version;
        fillCatalogueList(p);
    }
    TaxTableReportResult toFile(const std::string& from, const std::string& to = "ZZZZ") {
        PrintSelections s;
        s.fromCode = from;
        s.toCode = to;
        s.destination = 1;
        s.toFile = true;
        s.deviceName = "TABLES.PRN";
        return printTaxTableReport(p, s);
    }
    std::vector<std::string> lines() const {
        const std::vector<uint8_t> bytes = test::readFile(dir.file("TABLES.PRN"));
        std::vector<std::string> out;
        std::string text(bytes.begin(), bytes.end());
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                out.push_back(text.substr(at));
                break;
            }
            out.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
};

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(TaxTableReport, FederalSinglePageAsThePaperForm) {
    ReportRig rig;
    const TaxTableReportResult result = rig.toFile("FD01", "FD01");
    EXPECT_EQ(result.tablesPrinted, 1);
    EXPECT_FALSE(result.cancelled);
    const std::vector<std::string> lines = rig.lines();
    const std::vector<std::string> expected = {
        blanks(20) + "FD010392: FEDERAL WITHHOLDING - SINGLE" + blanks(21),
        blanks(29) + "TAX TABLE INFORMATION" + blanks(29),
        " ",
        "  WAGE BASIS: GROSS" + blanks(11) + "  PERCENTAGE OF BASIS:   0.00000    TYPE: $  ",
        "  LIMIT:      0.00   STD DED:      0.00   EXEMP:  2,300.00  CREDIT:      0.00 ",
        " ",
        "  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX",
        "    OVER      BUT NOT OVER      TO BE WITHHELD IS:          OF EXCESS OVER:",
        "  ---------- --------------     -------------------------   ---------------",
        "        0.00       2,450.00           0.00 PLUS    0.00000          0.00 ",
        "    2,450.00      22,750.00           0.00 PLUS   15.00000      2,450.00 ",
        "   22,750.00      47,450.00       3,045.00 PLUS   28.00000     22,750.00 ",
        "   47,450.00     999,999.99       9,961.00 PLUS   31.00000     47,450.00 ",
    };
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(test::rowsEqual(expected[i], lines[i])) << "line " << i + 1;
    // Nothing but the one table.
    for (size_t i = expected.size(); i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find_first_not_of(' '), std::string::npos) << i;
}

TEST(TaxTableReport, LegacyCompanyPercentagesHaveThreeDecimals) {
    ReportRig rig(TaxFileVersion::V25);
    rig.toFile("FD01", "FD01");
    const std::vector<std::string> lines = rig.lines();
    ASSERT_GE(lines.size(), 13u);
    EXPECT_TRUE(
        test::rowsEqual("    2,450.00      22,750.00           0.00 PLUS   15.000        2,450.00 ", lines[10]));
    // A rate with more decimals than the legacy scale holds is rounded half up.
    FieldValues v;
    TaxTable table;
    table.brackets[1] = {kNoUpperBound, 0, 1234550};
    v = bracketLineValues(table, 1, TaxFileVersion::V25);
    EXPECT_EQ(v[4], "  12.346");
    v = bracketLineValues(table, 1, TaxFileVersion::V26);
    EXPECT_EQ(v[4], "  12.34550");
}

TEST(TaxTableReport, WageBasisTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "NET OF FEDERAL"}, {"N", "NET OF FEDERAL"}, {"n", "NET OF FEDERAL"}, {"2", "NET OF FICA"},
        {"3", "NET OF STATE"},   {"4", "FEDERAL"},        {"5", "FICA"},           {"6", "STATE"},
        {"0", "GROSS"},          {"G", "GROSS"},          {"", "GROSS"},           {"X", "GROSS"},
    };
    for (const auto& [code, text] : cases) {
        TaxTable table;
        table.wageBasis = code;
        EXPECT_EQ(basisLineValues(table)[1], text) << "'" << code << "'";
    }
    TaxTable percent;
    percent.amountType = "1";
    EXPECT_EQ(basisLineValues(percent)[3], "%");
}

TEST(TaxTableReport, RangesFollowTheCatalogueList) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"AL", "AL", {}},  // every Alabama code is greater than AL
        {"AL", "AM", {"AL01", "AL02", "AL03", "AL04", "AL05", "AL06"}},
        {"WI", "AL", {}},                    // From after To
        {"al", "am", {}},                    // lower case matches no code
        {"WI040681", "WI040681", {"WI04"}},  // a table picked from the list
    };
    for (const Case& c : cases) {
        ReportRig rig;
        const TaxTableReportResult result = rig.toFile(c.from, c.to);
        std::vector<std::string> printed;
        for (const std::string& line : rig.lines())
            if (line.find(": ") != std::string::npos && line.find("WITHHOLDING") != std::string::npos)
                printed.push_back(line.substr(line.find_first_not_of(' '), 4));
        if (std::string(c.from) == "AL" && std::string(c.to) == "AM") {
            // However many Alabama tables the catalogue lists, only they are printed.
            ASSERT_FALSE(printed.empty());
            for (const std::string& code : printed) EXPECT_EQ(code.substr(0, 2), "AL");
            EXPECT_EQ(result.tablesPrinted, static_cast<int>(printed.size()));
        } else {
            EXPECT_EQ(printed, c.codes) << c.from << " " << c.to;
            EXPECT_EQ(result.tablesPrinted, static_cast<int>(c.codes.size())) << c.from << " " << c.to;
        }
    }
}

TEST(TaxTableReport, AllTablesInDataOrderFromTheFirstStateTable) {
    for (TaxFileVersion version : {TaxFileVersion::V26, TaxFileVersion::V25}) {
        ReportRig rig(version);
        const TaxTableReportResult result = rig.toFile("");
        const CatalogueIndex& index = catalogueIndex();
        std::vector<std::string> expected;
        for (size_t position : index.stateTables) {
            TaxState state;
            TaxTable table;
            readBuiltInTable(state, position, table);
            expected.push_back(centreText(table.name, 79));
        }
        std::vector<std::string> titles;
        const std::vector<std::string> lines = rig.lines();
        // A title is the line above "TAX TABLE INFORMATION".
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].find("TAX TABLE INFORMATION") != std::string::npos) titles.push_back(lines[i - 1]);
        EXPECT_EQ(result.tablesPrinted, static_cast<int>(index.stateTables.size()));
        EXPECT_EQ(titles, expected);
        for (const std::string& line : lines) EXPECT_EQ(line.find("END:"), std::string::npos);
    }
}

TEST(TaxTableReport, FiftyBracketsOnOneScreenPage) {
    ReportRig rig;
    PrintSelections s;
    s.fromCode = "OK01";
    s.toCode = "OK01";
    s.destination = 0;
    s.deviceName = "REPORT.OUT";
    // The report file as the viewer shows it; it goes when the view ends.
    std::vector<uint8_t> bytes;
    rig.platform.quietPolls(1 << 30).key(
        keys::kEsc, [&](const TextScreen&) { bytes = test::readFile(rig.dir.file("REPORT.OUT")); });
    const TaxTableReportResult result = printTaxTableReport(rig.p, s);
    EXPECT_TRUE(result.viewed);
    EXPECT_FALSE(test::pathExists(rig.dir.file("REPORT.OUT")));
    const std::string text(bytes.begin(), bytes.end());
    // Every screen line is 79 characters; the TOP OF REPORT line, nine header
    // lines, then fifty detail lines and not one more.
    ASSERT_EQ(text.size() % 81, 0u);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size(); at += 81) lines.push_back(text.substr(at, 79));
    ASSERT_EQ(lines.size(), 1u + 9u + 50u);
    EXPECT_NE(lines[0].find(" TOP OF REPORT "), std::string::npos);
    EXPECT_NE(lines[1].find("OK010291H: OKLAHOMA"), std::string::npos);
    EXPECT_EQ(lines.back().substr(15, 12), "  999,999.99");
}

TEST(TaxTableReport, ACompanyWithoutPrintersPrintsOnLpt1WithoutANotice) {
    ReportRig rig;  // no key in the script: a notice would end the test
    PrintSelections s;
    s.fromCode = "FD02";
    s.toCode = "FD02";
    s.destination = 1;
    s.deviceName = "LPT1:";
    EXPECT_EQ(printTaxTableReport(rig.p, s).tablesPrinted, 1);
    const std::string& out = rig.platform.deviceOutput["LPT1:"];
    EXPECT_NE(out.find("FD020392: FEDERAL WITHHOLDING - MARRIED"), std::string::npos);
    EXPECT_EQ(out.find('\f'), std::string::npos);  // no eject before the first page, none after the last
}

// The whole command from the session: Shift-F10, the options screen, the
// report, and back to the session with its changes intact.
TEST(PrintCommand, FromTheSessionToAFileAndBackThenSave) {
    test::Installation installation;
    const TaxTableSet before = installation.readCompany(1);
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);  // company, FICA, federal
    platform.type("WI04").key(keys::kEnter);                         // installs into slot 3, not saved yet
    platform.key(keys::kShiftF10, [](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 2, 1, 80).find("PRINT TAX TABLES"), std::string::npos);
    });
    platform.key(
        'F', [](const TextScreen& s) { EXPECT_NE(test::rowText(s, 2).find("PRINT TAX TABLES"), std::string::npos); });
    platform.key(keys::kEnter).type("WI01").key(keys::kRight).type("WI04");
    platform.key(keys::kDown).key('F').key(keys::kEnter).type("wis").key(keys::kF10);
    platform.quietPolls(1 << 30);  // typed after the report: its cancel check does not see it
    platform.key(keys::kF10, [](const TextScreen& s) {
        // Back in the session: its frame, its keys and the pending install.
        EXPECT_NE(test::rowText(s, 2).find("PAYROLL TAX TABLES"), std::string::npos);
        EXPECT_NE(test::rowText(s, 24).find("F10 Save"), std::string::npos);
    });
    platform.key(keys::kEnter);  // the saved notice
    const ProgramExit exit = installation.run(platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(platform.pendingKeys(), 0u);

    // The file holds WI01 to WI04 of the catalogue and nothing else.
    const std::vector<uint8_t> bytes = test::readFile(installation.dir.file("wis.PRN"));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* code : {"WI010681", "WI020681", "WI030681", "WI040681"})
        EXPECT_NE(text.find(code), std::string::npos) << code;
    EXPECT_EQ(text.find("WI050681"), std::string::npos);

    // The save after printing: the table typed before Shift-F10 is installed,
    // FICA and every other slot are as they were.
    const TaxTableSet after = installation.readCompany(1);
    EXPECT_EQ(after.ficaRate1, before.ficaRate1);
    EXPECT_EQ(after.ficaLimit, before.ficaLimit);
    EXPECT_EQ(after.medicareLimit, before.medicareLimit);
    EXPECT_EQ(after.slots[3].name.substr(0, 8), "WI040681");
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (slot == 3) continue;
        EXPECT_EQ(after.slots[slot].name, before.slots[slot].name) << slot;
    }
}

TEST(PrintCommand, NoTablesInTheRangeAsksAgainThenEscReturns) {
    test::Installation installation;
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    platform.key(keys::kShiftF10).key('F').key(keys::kEnter).type("zz").key(keys::kRight).type("zz");
    platform.key(keys::kDown).key('S').key(keys::kF10);
    platform.quietPolls(1 << 30);
    platform.key(keys::kEnter, [](const TextScreen& s) {
        bool shown = false;
        for (int row = 1; row <= 25; ++row)
            shown = shown ||
                    test::rowText(s, row).find("No tables selected, please try a different range") != std::string::npos;
        EXPECT_TRUE(shown);
    });
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_NE(test::rowText(s, 2).find("PRINT TAX TABLES"), std::string::npos);
    });
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_NE(test::rowText(s, 2).find("PAYROLL TAX TABLES"), std::string::npos);
    });
    const ProgramExit exit = installation.run(platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(platform.pendingKeys(), 0u);
}

// An empty range is no refused selection: the form comes back drawn whole,
// with what was typed, and editing starts again on group 1, field 1.
TEST(PrintCommand, NoTablesInTheRangeRepaintsTheFormAndStartsOnTheFirstField) {
    test::Installation installation;
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    platform.key(keys::kShiftF10).key('F').key(keys::kEnter).type("zz").key(keys::kRight).type("zz");
    platform.key(keys::kDown).key('S').key(keys::kF10);
    platform.quietPolls(1 << 30);
    platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_NE(test::rowText(s, 12).find("No tables selected"), std::string::npos);
    });
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(s.cursorRow(), 6);
        EXPECT_EQ(s.cursorCol(), 23);
        EXPECT_NE(test::rowText(s, 2).find("PRINT TAX TABLES"), std::string::npos);
        EXPECT_NE(test::rowText(s, 6).find("SELECT ITEMS"), std::string::npos);
        EXPECT_NE(test::rowText(s, 7).find("From zz"), std::string::npos) << test::rowText(s, 7);
        EXPECT_NE(test::rowText(s, 23).find("Use arrow keys to select options."), std::string::npos);
        for (int row = 10; row <= 16; ++row)
            EXPECT_EQ(test::rowText(s, row).find("No tables selected"), std::string::npos) << row;
    });
    platform.key(keys::kEsc);
    const ProgramExit exit = installation.run(platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(platform.pendingKeys(), 0u);
}

}  // namespace
}  // namespace qlp
