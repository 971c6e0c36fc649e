// --check: a planted fault of each kind is found, with its slot or line,
// code and field; clean files and the built-in catalogue pass.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/authoring_fixtures.h"
#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "taxdata/catalogue_file.h"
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
        EXPECT_EQ(r.out, "clean\n");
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
         "SLOT 3 (WI990192): error: BRACKET 2, BUT NOT OVER: 1000.00 does not rise above 1000.00"},
        {"a bound past the open bound", V26, [](TaxTableSet& s) { s.slots[3].brackets[2].notOver = kNoUpperBound + 1; },
         "SLOT 3 (WI990192): error: BRACKET 2, BUT NOT OVER: 1000000.00 is above 999,999.99, the bound that means no "
         "upper "
         "bound"},
        {"no open last bracket", V26, [](TaxTableSet& s) { s.slots[3].brackets[3].notOver = 300000; },
         "SLOT 3 (WI990192): error: BRACKETS: no bracket ends at 999,999.99 within 50"},
        {"no open bracket within the legacy 9", V25, [](TaxTableSet& s) { s.slots[3].brackets[3].notOver = 300000; },
         "SLOT 3 (WI990192): error: BRACKETS: no bracket ends at 999,999.99 within 9"},
        {"figures after the last bracket", V26,
         [](TaxTableSet& s) {
             s.slots[3].brackets[5] = {500, 0, 0};
         },
         "SLOT 3 (WI990192): warning: BRACKET 5: holds figures after the last bracket (3)"},
        {"an amount that does not add up", V26, [](TaxTableSet& s) { s.slots[3].brackets[2].baseAmount = 10001; },
         "SLOT 3 (WI990192): error: BRACKET 2, TO BE WITHHELD: 100.01, the brackets below give 100.00"},
        {"an amount that does not add up, legacy scale", V25,
         [](TaxTableSet& s) { s.slots[3].brackets[3].baseAmount = 29999; },
         "SLOT 3 (WI990192): error: BRACKET 3, TO BE WITHHELD: 299.99, the brackets below give 300.00"},
        {"a negative rate", V26, [](TaxTableSet& s) { s.slots[3].brackets[3].percent = -1; },
         "SLOT 3 (WI990192): error: BRACKET 3, PLUS: -0.00001 % is outside 0 to 100 %"},
        {"a rate over 100 %", V25, [](TaxTableSet& s) { s.slots[3].brackets[3].percent = 100001; },
         "SLOT 3 (WI990192): error: BRACKET 3, PLUS: 100.001 % is outside 0 to 100 %"},
        {"a basis percentage over 100 %", V26, [](TaxTableSet& s) { s.slots[3].basisPercent = 10000001; },
         "SLOT 3 (WI990192): error: PERCENTAGE OF BASIS: 100.00001 is outside 0 to 100 %"},
        {"negative money", V26, [](TaxTableSet& s) { s.slots[3].exemption = -1; },
         "SLOT 3 (WI990192): error: EXEMP: -0.01 is outside 0.00 to 999,999.99"},
        {"an unknown wage basis", V26, [](TaxTableSet& s) { s.slots[3].wageBasis = "9"; },
         "SLOT 3 (WI990192): error: WAGE BASIS: \"9\" is not a wage basis code of this layout"},
        {"a current-only basis in a legacy file", V25, [](TaxTableSet& s) { s.slots[3].wageBasis = "4"; },
         "SLOT 3 (WI990192): error: WAGE BASIS: \"4\" is not a wage basis code of this layout"},
        {"a code of the wrong length", V26, [](TaxTableSet& s) { s.slots[3].name = "WI9901: SHORT"; },
         "SLOT 3 (WI9901): error: CODE: \"WI9901\" is not eight characters (or nine ending in H)"},
        {"an unknown jurisdiction", V26, [](TaxTableSet& s) { s.slots[3].name = "ZZ990192: NOWHERE"; },
         "SLOT 3 (ZZ990192): error: CODE: \"ZZ\" is not a known jurisdiction"},
        {"a sequence that is not two digits", V26, [](TaxTableSet& s) { s.slots[3].name = "WIX90192: X"; },
         "SLOT 3 (WIX90192): error: CODE: the sequence \"X9\" is not two digits"},
        {"a date that is no MMYY", V26, [](TaxTableSet& s) { s.slots[3].name = "WI991392: X"; },
         "SLOT 3 (WI991392): error: CODE: the date \"1392\" is not a month and year (MMYY) or 0000"},
        {"an H table in a legacy file", V25, [](TaxTableSet& s) { s.slots[3].name = "WI990192H: X"; },
         "SLOT 3 (WI990192H): error: CODE: a current-layout (H) table in a legacy file"},
        {"two tables with one code", V26, [](TaxTableSet& s) { s.slots[4].name = "WI990192: AGAIN"; },
         "SLOT 4 (WI990192): warning: CODE: the same code as slot 3"},
        {"an empty slot between used ones", V26, [](TaxTableSet& s) { clearSlot(s, 3); },
         "SLOT 3: error: empty, with a table after it in slot 4 (used slots must follow each other)"},
        {"a FICA rate that is not its parts", V26, [](TaxTableSet& s) { s.ficaRate1 = 7651; },
         "FICA BLOCK: warning: FICA RATE 1: 7.651 % is not social security plus medicare (7.650 %)"},
        {"a FICA limit that is not social security's", V25, [](TaxTableSet& s) { s.ficaLimit = 5550001; },
         "FICA BLOCK: warning: FICA LIMIT: 55500.01 is not the social security limit 55500.00"},
        {"a social security limit over medicare's", V26, [](TaxTableSet& s) { s.medicareLimit = 5000000; },
         "FICA BLOCK: warning: SOC SEC LIMIT: 55500.00 is above the medicare limit 50000.00"},
        {"a FICA rate over 100 %", V26, [](TaxTableSet& s) { s.socialSecurityRate2 = 100001; },
         "FICA BLOCK: error: SOC SEC RATE 2: 100.001 % is outside 0 to 100 %"},
        {"an extra limit over the FICA limit", V26, [](TaxTableSet& s) { s.ficaExtraLimit = 5550001; },
         "FICA BLOCK: warning: FICA EXTRA LIMIT: 55500.01 is above the FICA limit 55500.00"},
        {"a sequence of 00", V26, [](TaxTableSet& s) { s.slots[3].name = "WI000192: X"; },
         "SLOT 3 (WI000192): error: CODE: the sequence \"00\" is no sequence number (01 to 99)"},
        {"an H on a table that fits the legacy layout", V26, [](TaxTableSet& s) { s.slots[3].name = "WI990192H: X"; },
         "SLOT 3 (WI990192H): error: CODE: ends in H, but the table fits the legacy layout"},
        {"more than nine brackets without the H", V26,
         [](TaxTableSet& s) {
             for (int k = 3; k <= 17; ++k) s.slots[3].brackets[k] = {200000 + k * 1000, 0, 2000000};
             for (int k = 3; k <= 17; ++k)
                 s.slots[3].brackets[k].baseAmount = static_cast<int32_t>(
                     10000 + int64_t{20000} * (s.slots[3].brackets[k - 1].notOver - 100000) / 100000);
             s.slots[3].brackets[17].notOver = kNoUpperBound;
         },
         "SLOT 3 (WI990192): error: CODE: needs the current layout (basis, basis percentage, limit or brackets) but "
         "has "
         "no H"},
        {"a limit without the H", V26, [](TaxTableSet& s) { s.slots[3].limit = 100; },
         "SLOT 3 (WI990192): error: CODE: needs the current layout (basis, basis percentage, limit or brackets) but "
         "has "
         "no H"},
        {"a state table in a federal slot", V26, [](TaxTableSet& s) { s.slots[1] = s.slots[3]; },
         "SLOT 1 (WI990192): error: CODE: a table of \"WI\" in a federal slot"},
        {"a state table in the other federal slot", V25, [](TaxTableSet& s) { s.slots[2] = s.slots[3]; },
         "SLOT 2 (WI990192): error: CODE: a table of \"WI\" in a federal slot"},
        {"control bytes in a name", V26, [](TaxTableSet& s) { s.slots[3].name = std::string("WI990192: A\0B\a", 14); },
         "SLOT 3 (WI990192): warning: NAME: holds control bytes (0x00 0x07)"},
        {"a legacy basis letter in a current-layout file", V26, [](TaxTableSet& s) { s.slots[3].wageBasis = "N"; },
         "SLOT 3 (WI990192): warning: WAGE BASIS: \"N\" is a letter of the legacy layout; this layout stores \"1\""},
        {"a current-layout digit in a legacy file", V25, [](TaxTableSet& s) { s.slots[3].wageBasis = "0"; },
         "SLOT 3 (WI990192): error: WAGE BASIS: \"0\" is not a wage basis code of this layout"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.kind);
        TaxTableSet set = baseSet(fault.version);
        fault.plant(set);
        const CommandRun r = checkSet(set);
        // An error fails the check; a warning alone does not.
        const bool error = fault.finding.find(": error: ") != std::string::npos;
        EXPECT_EQ(r.status, error ? 1 : 0) << r.out << r.err;
        EXPECT_NE(("\n" + r.out).find("\n" + fault.finding + "\n"), std::string::npos) << r.out;
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_EQ(last.starts_with("0 errors, "), !error) << last;
        EXPECT_NE(last.find(" error"), std::string::npos) << last;
    }
}

TEST(CheckCommand, TheBuiltInCatalogueAndItsNotCumulativeNotes) {
    TempDir dir;
    const std::string builtIn = test::builtInDataText();
    test::writeFile(dir.file("builtin.dat"), builtIn);
    const CommandRun clean = test::runCommand({"--check", dir.file("builtin.dat")});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "clean\n");

    // An amount changed in the federal table, found at the table's line.
    const int line = test::lineOf(builtIn, "304500", "\"FD010392:");
    test::writeFile(dir.file("changed.dat"), test::withLine(builtIn, line, "304501"));
    const CommandRun changed = test::runCommand({"--check", dir.file("changed.dat")});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out.substr(0, changed.out.find('\n')),
              "line " + std::to_string(test::lineOf(builtIn, "\"FD010392:")) +
                  " (FD010392): error: BRACKET 3, TO BE WITHHELD: 3045.01, the brackets below give 3045.00");

    // A limit makes a table one for the current layout only: its code needs the H.
    const int limits = test::lineOf(builtIn, "\"G\" 0 \"0\" 0 520000 0 0", "\"WI010681:");
    test::writeFile(dir.file("limit.dat"), test::withLine(builtIn, limits, "\"G\" 0 \"0\" 100 520000 0 0"));
    const CommandRun limited = test::runCommand({"--check", dir.file("limit.dat")});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.out.find(" (WI010681): error: CODE: needs the current layout (basis, basis percentage, limit or "
                               "brackets) but has no H\n"),
              std::string::npos)
        << limited.out;

    // Without its note, a table that is not cumulative is listed.
    std::string unnoted = builtIn;
    unnoted.replace(unnoted.find("Not cumulative: OR01H."), 22, "Its amounts differ.   ");
    test::writeFile(dir.file("unnoted.dat"), unnoted);
    const CommandRun listed = test::runCommand({"--check", dir.file("unnoted.dat")});
    EXPECT_EQ(listed.status, 1);
    EXPECT_NE(listed.out.find(" (OR010188H): error: BRACKET 3, TO BE WITHHELD:"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("CT0"), std::string::npos) << "only the table whose note was taken out";
}

// The catalogue export carries the notes of the catalogue it comes from: it
// checks as the original does, and read back with --catalogue it exports to
// itself again.
TEST(CheckCommand, TheCatalogueExportChecksAsItsOriginal) {
    TempDir dir;
    const CommandRun exported = test::runCommand({"--export-builtin", "--format", "catalogue"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    test::writeFile(dir.file("export.dat"), exported.out);
    const CommandRun checked = test::runCommand({"--check", dir.file("export.dat")});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "clean\n");
    const CatalogueFile readBack(exported.out);
    std::ostringstream again, err;
    EXPECT_EQ(runTableCommand({"--export-builtin", "--format", "catalogue"}, again, err, readBack.source()), 0)
        << err.str();
    EXPECT_EQ(again.str(), exported.out);

    // A note taken out of the export is missed as it is in the original.
    std::string unnoted = exported.out;
    unnoted.replace(unnoted.find("Not cumulative: OR01H."), 22, "Its amounts differ.   ");
    test::writeFile(dir.file("unnoted.dat"), unnoted);
    const CommandRun listed = test::runCommand({"--check", dir.file("unnoted.dat")});
    EXPECT_EQ(listed.status, 1);
    EXPECT_NE(listed.out.find(" (OR010188H): error: BRACKET 3, TO BE WITHHELD:"), std::string::npos) << listed.out;
}

TEST(CheckCommand, AFileOfNeitherKindIsUnusable) {
    TempDir dir;
    test::writeFile(dir.file("empty"), std::string());
    test::writeFile(dir.file("short.dat"), std::string("PRTAX.V26"));
    test::writeFile(dir.file("notes.txt"), std::string("\"an open quote\n"));
    const std::string builtIn = test::builtInDataText();
    std::string twice = builtIn;
    twice.replace(twice.find("\"AZ020492H:"), 11, "\"AZ010492H:");
    test::writeFile(dir.file("twice.dat"), twice);
    const struct {
        std::string file, message;
    } cases[] = {
        {"missing", "cannot read it: no such file"},
        {"short.dat", "corrupted: it ends inside the header (9 of 256 bytes)"},
        {"notes.txt", "neither a payroll tax table file nor a catalogue file (line 1: "},
        {"empty", "neither a payroll tax table file nor a catalogue file ("},
        {"twice.dat", "neither a payroll tax table file nor a catalogue file (line " +
                          std::to_string(test::lineOf(builtIn, "\"AZ020492H:")) +
                          ": a second table with the code AZ010492H (the first is at line " +
                          std::to_string(test::lineOf(builtIn, "\"AZ010492H:")) + "))"},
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
         "one of --show, --export, --export-builtin, --diff, --diff-years, --print-tables, --import, --check, "
         "--outdated, --withhold and --withhold-file at a time"},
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
    EXPECT_EQ(operand.status, 1);
    EXPECT_EQ(operand.err.rfind("qlptax: " + dir.file("builtin.dat") + ": not a payroll tax table file", 0), 0u)
        << operand.err;
}

}  // namespace
}  // namespace qlp
