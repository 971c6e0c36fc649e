// --check: a planted fault of each kind is found, with its slot or line,
// code and field; clean files and the built-in catalogue pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/authoring_fixtures.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;
using test::TempDir;

// A table of its own (no catalogue key), whose amounts add up: 10 % to
// 1,000.00, 20 % to 2,000.00, 30 % above.
TaxTable ownTable() {
    TaxTable t;
    t.name = "WI990192: TEST TABLE";
    t.wageBasis = "0";
    t.brackets[1] = {100000, 0, 1000000};
    t.brackets[2] = {200000, 10000, 2000000};
    t.brackets[3] = {kNoUpperBound, 30000, 3000000};
    return t;
}

TaxTableSet baseSet(TaxFileVersion version) {
    TaxTableSet set = test::cleanSet(version, {});
    set.slots[3] = ownTable();
    if (version == TaxFileVersion::V25) {
        set.slots[3].wageBasis = "G";
        for (int k = 1; k <= 3; ++k) set.slots[3].brackets[k].percent /= 100;
    }
    set.slots[4] = test::installedTable("FD01", version);
    set.slots[4].name = "WI980192: ANOTHER";
    set.tableCount = 4;
    return set;
}

CommandRun checkSet(const TaxTableSet& set) {
    TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), test::fileOf(set));
    return test::runCommand({"--check", dir.file("PRTAX.DAT")});
}

TEST(CheckCommand, CleanCompanyFilesOfBothLayoutsPass) {
    for (const TaxFileVersion version : {TaxFileVersion::V26, TaxFileVersion::V25}) {
        const CommandRun r = checkSet(baseSet(version));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Installed catalogue tables that the catalogue says are not cumulative
    // (Connecticut's legacy ranges) pass as installed.
    const CommandRun installed = checkSet(test::cleanSet(TaxFileVersion::V25, {"CT01", "CT09", "AZ01"}));
    EXPECT_EQ(installed.status, 0) << installed.out;
}

struct Fault {
    const char* kind;
    TaxFileVersion version;
    std::function<void(TaxTableSet&)> plant;
    std::string finding;  // one line of the output
};

TEST(CheckCommand, FindsAPlantedFaultOfEachKind) {
    const TaxFileVersion V26 = TaxFileVersion::V26, V25 = TaxFileVersion::V25;
    const std::vector<Fault> faults = {
        {"bounds that do not rise", V26, [](TaxTableSet& s) { s.slots[3].brackets[2].notOver = 100000; },
         "SLOT 3 (WI990192): BRACKET 2, BUT NOT OVER: 1000.00 does not rise above 1000.00"},
        {"a bound past the open bound", V26, [](TaxTableSet& s) { s.slots[3].brackets[2].notOver = kNoUpperBound + 1; },
         "SLOT 3 (WI990192): BRACKET 2, BUT NOT OVER: 1000000.00 is above 999,999.99, the bound that means no upper "
         "bound"},
        {"no open last bracket", V26, [](TaxTableSet& s) { s.slots[3].brackets[3].notOver = 300000; },
         "SLOT 3 (WI990192): BRACKETS: no bracket ends at 999,999.99 within 50"},
        {"no open bracket within the legacy 9", V25, [](TaxTableSet& s) { s.slots[3].brackets[3].notOver = 300000; },
         "SLOT 3 (WI990192): BRACKETS: no bracket ends at 999,999.99 within 9"},
        {"figures after the last bracket", V26,
         [](TaxTableSet& s) {
             s.slots[3].brackets[5] = {500, 0, 0};
         },
         "SLOT 3 (WI990192): BRACKET 5: holds figures after the last bracket (3)"},
        {"an amount that does not add up", V26, [](TaxTableSet& s) { s.slots[3].brackets[2].baseAmount = 10001; },
         "SLOT 3 (WI990192): BRACKET 2, TO BE WITHHELD: 100.01, the brackets below give 100.00"},
        {"an amount that does not add up, legacy scale", V25,
         [](TaxTableSet& s) { s.slots[3].brackets[3].baseAmount = 29999; },
         "SLOT 3 (WI990192): BRACKET 3, TO BE WITHHELD: 299.99, the brackets below give 300.00"},
        {"a negative rate", V26, [](TaxTableSet& s) { s.slots[3].brackets[3].percent = -1; },
         "SLOT 3 (WI990192): BRACKET 3, PLUS: -0.00001 % is outside 0 to 100 %"},
        {"a rate over 100 %", V25, [](TaxTableSet& s) { s.slots[3].brackets[3].percent = 100001; },
         "SLOT 3 (WI990192): BRACKET 3, PLUS: 100.001 % is outside 0 to 100 %"},
        {"a basis percentage over 100 %", V26, [](TaxTableSet& s) { s.slots[3].basisPercent = 10000001; },
         "SLOT 3 (WI990192): PERCENTAGE OF BASIS: 100.00001 is outside 0 to 100 %"},
        {"negative money", V26, [](TaxTableSet& s) { s.slots[3].exemption = -1; },
         "SLOT 3 (WI990192): EXEMP: -0.01 is outside 0.00 to 999,999.99"},
        {"an unknown wage basis", V26, [](TaxTableSet& s) { s.slots[3].wageBasis = "9"; },
         "SLOT 3 (WI990192): WAGE BASIS: \"9\" is not a wage basis code of this layout"},
        {"a current-only basis in a legacy file", V25, [](TaxTableSet& s) { s.slots[3].wageBasis = "4"; },
         "SLOT 3 (WI990192): WAGE BASIS: \"4\" is not a wage basis code of this layout"},
        {"a code of the wrong length", V26, [](TaxTableSet& s) { s.slots[3].name = "WI9901: SHORT"; },
         "SLOT 3 (WI9901): CODE: \"WI9901\" is not eight characters (or nine ending in H)"},
        {"an unknown jurisdiction", V26, [](TaxTableSet& s) { s.slots[3].name = "ZZ990192: NOWHERE"; },
         "SLOT 3 (ZZ990192): CODE: \"ZZ\" is not a known jurisdiction"},
        {"a sequence that is not two digits", V26, [](TaxTableSet& s) { s.slots[3].name = "WIX90192: X"; },
         "SLOT 3 (WIX90192): CODE: the sequence \"X9\" is not two digits"},
        {"a date that is no MMYY", V26, [](TaxTableSet& s) { s.slots[3].name = "WI991392: X"; },
         "SLOT 3 (WI991392): CODE: the date \"1392\" is not a month and year (MMYY) or 0000"},
        {"an H table in a legacy file", V25, [](TaxTableSet& s) { s.slots[3].name = "WI990192H: X"; },
         "SLOT 3 (WI990192H): CODE: a current-layout (H) table in a legacy file"},
        {"two tables with one code", V26, [](TaxTableSet& s) { s.slots[4].name = "WI990192: AGAIN"; },
         "SLOT 4 (WI990192): CODE: the same code as slot 3"},
        {"an empty slot between used ones", V26, [](TaxTableSet& s) { clearSlot(s, 3); },
         "SLOT 3: empty, with a table after it in slot 4 (used slots must follow each other)"},
        {"a FICA rate that is not its parts", V26, [](TaxTableSet& s) { s.ficaRate1 = 7651; },
         "FICA BLOCK: FICA RATE 1: 7.651 % is not social security plus medicare (7.650 %)"},
        {"a FICA limit that is not social security's", V25, [](TaxTableSet& s) { s.ficaLimit = 5550001; },
         "FICA BLOCK: FICA LIMIT: 55500.01 is not the social security limit 55500.00"},
        {"a social security limit over medicare's", V26, [](TaxTableSet& s) { s.medicareLimit = 5000000; },
         "FICA BLOCK: SOC SEC LIMIT: 55500.00 is above the medicare limit 50000.00"},
        {"a FICA rate over 100 %", V26, [](TaxTableSet& s) { s.socialSecurityRate2 = 100001; },
         "FICA BLOCK: SOC SEC RATE 2: 100.001 % is outside 0 to 100 %"},
        {"an extra limit over the FICA limit", V26, [](TaxTableSet& s) { s.ficaExtraLimit = 5550001; },
         "FICA BLOCK: FICA EXTRA LIMIT: 55500.01 is above the FICA limit 55500.00"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.kind);
        TaxTableSet set = baseSet(fault.version);
        fault.plant(set);
        const CommandRun r = checkSet(set);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(("\n" + r.out).find("\n" + fault.finding + "\n"), std::string::npos) << r.out;
    }
}

TEST(CheckCommand, TheBuiltInCatalogueAndItsNotCumulativeNotes) {
    TempDir dir;
    const std::string builtIn = test::builtInDataText();
    test::writeFile(dir.file("builtin.dat"), builtIn);
    const CommandRun clean = test::runCommand({"--check", dir.file("builtin.dat")});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    // An amount changed in the federal table, found at the table's line.
    const int line = test::lineOf(builtIn, "304500", "\"FD010392:");
    test::writeFile(dir.file("changed.dat"), test::withLine(builtIn, line, "304501"));
    const CommandRun changed = test::runCommand({"--check", dir.file("changed.dat")});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out.substr(0, changed.out.find('\n')),
              "line " + std::to_string(test::lineOf(builtIn, "\"FD010392:")) +
                  " (FD010392): BRACKET 3, TO BE WITHHELD: 3045.01, the brackets below give 3045.00");

    // A limit makes a table one for the current layout only: its code needs the H.
    const int limits = test::lineOf(builtIn, "\"G\" 0 \"0\" 0 520000 0 0", "\"WI010681:");
    test::writeFile(dir.file("limit.dat"), test::withLine(builtIn, limits, "\"G\" 0 \"0\" 100 520000 0 0"));
    const CommandRun limited = test::runCommand({"--check", dir.file("limit.dat")});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(
        limited.out.find(
            " (WI010681): CODE: needs the current layout (basis, basis percentage, limit or brackets) but has no H\n"),
        std::string::npos)
        << limited.out;

    // Without its note, a table that is not cumulative is listed.
    std::string unnoted = builtIn;
    unnoted.replace(unnoted.find("Not cumulative: OR01H."), 22, "Its amounts differ.   ");
    test::writeFile(dir.file("unnoted.dat"), unnoted);
    const CommandRun listed = test::runCommand({"--check", dir.file("unnoted.dat")});
    EXPECT_EQ(listed.status, 1);
    EXPECT_NE(listed.out.find(" (OR010188H): BRACKET 3, TO BE WITHHELD:"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("CT0"), std::string::npos) << "only the table whose note was taken out";
}

TEST(CheckCommand, AFileOfNeitherKindIsUnusable) {
    TempDir dir;
    test::writeFile(dir.file("empty"), std::string());
    test::writeFile(dir.file("short.dat"), std::string("PRTAX.V26"));
    test::writeFile(dir.file("notes.txt"), std::string("\"an open quote\n"));
    const struct {
        std::string file, message;
    } cases[] = {
        {"missing", "cannot read it: no such file"},
        {"short.dat", "corrupted: it ends inside the header (9 of 256 bytes)"},
        {"notes.txt", "neither a payroll tax table file nor a catalogue file (line 1: "},
        {"empty", "neither a payroll tax table file nor a catalogue file ("},
    };
    for (const auto& c : cases) {
        const CommandRun r = test::runCommand({"--check", dir.file(c.file)});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("qlptax: " + dir.file(c.file) + ": " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    }
}

TEST(AuthoringCommands, UsageErrorsGiveStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--check"}, "--check needs a file"},
        {{"--check", "A", "B"}, "too many files for --check: 'B'"},
        {{"--outdated", "A", "--check", "B"},
         "one of --show, --export, --export-builtin, --diff, --print-tables, --import, --check, --outdated and "
         "--withhold at a time"},
        {{"--import", "A"}, "--import needs --into PRTAX.DAT, the company file to write"},
        {{"--import", "A", "--into", "B", "--company-version", "V27"}, "--company-version takes V26 or V25, not 'V27'"},
        {{"--check", "A", "--married"}, "--married goes with --withhold, not --check"},
        {{"--check", "A", "--wage", "5"}, "--wage goes with --withhold, not --check"},
        {{"--withhold", "--wage", "5"}, "--withhold needs a table, e.g. --withhold FD01"},
        {{"--withhold", "FD01", "--wage", "5", "--wage=6"}, "--wage given twice"},
        {{"--withhold", "FD01", "--wage", "5", "--allowances", "-1"},
         "--allowances takes a number from 0 to 99, not '-1'"},
        {{"--check", "A", "--format", "csv"}, "--format goes with --export or --export-builtin, not --check"},
    };
    for (const auto& c : cases) {
        const CommandRun r = test::runCommand(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "qlptax: " + c.message + "\nTry 'qlptax --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
    // The value of a command in either form, and the files after "--".
    TempDir dir;
    test::writeFile(dir.file("builtin.dat"), test::builtInDataText());
    EXPECT_EQ(test::runCommand({"--check=" + dir.file("builtin.dat")}).status, 0);
    const CommandRun operand = test::runCommand({"--withhold", "FD01", "--wage=500", "--", dir.file("builtin.dat")});
    EXPECT_EQ(operand.status, 2);
    EXPECT_EQ(operand.err.rfind("qlptax: " + dir.file("builtin.dat") + ": not a payroll tax table file", 0), 0u)
        << operand.err;
}

}  // namespace
}  // namespace qlp
