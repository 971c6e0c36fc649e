// --outdated: the installed tables that differ from the catalogue's, with
// their differences, and the FICA block and federal tables too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/authoring_fixtures.h"
#include "commands/table_fixtures.h"
#include "commands/table_text.h"
#include "report/tax_table_report.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;
using test::TempDir;

std::string lineWith(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    if (at == std::string::npos) return "";
    const size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

TEST(OutdatedCommand, ListsExactlyTheTablesThatDifferWithTheirDifferences) {
    TempDir dir;
    TaxTableSet set = test::cleanSet(TaxFileVersion::V26, {"WI01", "MN01", "IL01", "WI02"});
    // One changed bracket, one changed exemption, one table under an older
    // code than the catalogue's.
    TaxTable& wi = set.slots[3];
    const int top = bracketsInForce(wi);
    const int32_t topRate = wi.brackets[top].percent;
    wi.brackets[top].percent = topRate - 10000;
    const int32_t exemption = set.slots[4].exemption;
    set.slots[4].exemption = exemption + 5000;
    const std::string ilName = set.slots[5].name;
    set.slots[5].name = "IL010188: ILLINOIS WITHHOLDING";
    test::writeFile(dir.file("PRTAX.DAT"), test::fileOf(set));

    const CommandRun r = test::runCommand({"--outdated", dir.file("PRTAX.DAT")});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string percent = std::string(percentMask(TaxFileVersion::V26));
    EXPECT_EQ(lineWith(r.out, "FICA BLOCK"), "FICA BLOCK: same as the 1992 catalogue");
    EXPECT_EQ(lineWith(r.out, "SLOT 1 "), "SLOT 1 (FD010392): same as the 1992 catalogue");
    EXPECT_EQ(lineWith(r.out, "SLOT 2 "), "SLOT 2 (FD020392): same as the 1992 catalogue");
    EXPECT_EQ(lineWith(r.out, "SLOT 3 (WI"), "SLOT 3 (WI010681): differs from the 1992 catalogue's WI010681");
    const std::string bracket = lineWith(r.out, "BRACKET " + std::to_string(top) + ", PLUS");
    EXPECT_NE(bracket.find(amountText(topRate - 10000, percent) + " -> " + amountText(topRate, percent)),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lineWith(r.out, "SLOT 4 (MN"), "SLOT 4 (MN010192): differs from the 1992 catalogue's MN010192");
    const std::string exemp = lineWith(r.out, "EXEMP");
    EXPECT_NE(
        exemp.find(amountText(exemption + 5000, kTableAmountMask) + " -> " + amountText(exemption, kTableAmountMask)),
        std::string::npos)
        << r.out;
    EXPECT_EQ(lineWith(r.out, "SLOT 5 (IL"), "SLOT 5 (IL010188): the 1992 catalogue has " + ilName.substr(0, 8));
    EXPECT_NE(lineWith(r.out, "NAME").find("\"IL010188: ILLINOIS WITHHOLDING\" -> \"" + ilName + "\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lineWith(r.out, "SLOT 6 "), "SLOT 6 (WI020681): same as the 1992 catalogue");
    // The FICA block, six slots, the three difference lines and what they add up to, nothing else.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 6 + 3 + 1) << r.out;
}

TEST(OutdatedCommand, TheDemoCompaniesAndAnOldFicaBlock) {
    TempDir dir;
    ASSERT_EQ(std::system((std::string("'") + QLPTAX_DEMO_TOOL + "' '" + dir.file("demo") + "' >/dev/null").c_str()),
              0);
    for (const char* company : {"demo/CO1/PRTAX.DAT", "demo/CO2/PRTAX.DAT"}) {
        const CommandRun r = test::runCommand({"--outdated", dir.file(company)});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("differs"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("FICA BLOCK: same as the 1992 catalogue\nSLOT 1 (FD010392): same as the 1992 "
                             "catalogue\nSLOT 2 (FD020392): same as the 1992 catalogue\n"),
                  0u)
            << r.out;
    }
    // A legacy file of an earlier release, with blanks for social security.
    test::writeFile(dir.file("OLD.DAT"), test::legacyLayoutFile());
    const CommandRun old = test::runCommand({"--outdated", dir.file("OLD.DAT")});
    EXPECT_EQ(old.status, 1);
    EXPECT_NE(old.out.find("FICA BLOCK: differs from the 1992 catalogue's\n"), std::string::npos) << old.out;
    EXPECT_NE(old.out.find("SOC SEC RATE 1: 0.000 -> 6.200"), std::string::npos) << old.out;
    // Slots 1 and 2 are the federal tables' whatever they hold.
    EXPECT_NE(old.out.find("SLOT 2 (XX010192): the 1992 catalogue has FD020392\n"), std::string::npos) << old.out;

    const CommandRun missing = test::runCommand({"--outdated", dir.file("none.dat")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "qlptax: " + dir.file("none.dat") + ": cannot read it: no such file\n");
}

}  // namespace
}  // namespace qlp
