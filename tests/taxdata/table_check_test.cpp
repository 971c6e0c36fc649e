// The data of the program against the checks of --check: data/builtin.dat,
// with the tables its notes name as not cumulative, gives no finding.
#include "taxdata/table_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "taxdata/catalogue_file.h"

namespace qlp {
namespace {

std::string dataFileText() {
    std::ifstream in(std::string(QLPTAX_SOURCE_DIR) + "/data/builtin.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BuiltInDataCheck, TheDataFilePassesEveryCheck) {
    const std::string text = dataFileText();
    const CatalogueFile file(text);
    const std::set<std::string> exempt = notCumulativeKeys(text);
    EXPECT_TRUE(exempt.count("CT44") && exempt.count("OR01H") && exempt.count("MA01H")) << "the notes are read";
    std::string findings;
    for (const CheckFinding& finding : checkCatalogue(file.source(), exempt)) findings += findingText(finding) + "\n";
    EXPECT_EQ(findings, "");
    // The compiled-in catalogue is the same data.
    EXPECT_EQ(checkCatalogue(builtInCatalogue(), exempt).size(), 0u);
}

TEST(BuiltInDataCheck, NotCumulativeNotesMayRunOverLines) {
    EXPECT_EQ(
        notCumulativeKeys("# Not\n# cumulative: AB01-AB03,\n# CD02H. Others are.\n\"X\"\n# Not cumulative: EF09\n"),
        (std::set<std::string>{"AB01", "AB02", "AB03", "CD02H", "EF09"}));
    EXPECT_EQ(notCumulativeKeys("\"Not cumulative: AB01\"\n"), std::set<std::string>{}) << "only comments count";
}

}  // namespace
}  // namespace qlp
