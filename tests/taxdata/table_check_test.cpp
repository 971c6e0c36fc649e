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
    const std::set<std::string> exempt = notCumulativeKeys(*file.source().data);
    EXPECT_TRUE(exempt.count("CT44") && exempt.count("OR01H") && exempt.count("MA01H")) << "the notes are read";
    std::string findings;
    for (const CheckFinding& finding : checkCatalogue(file.source(), exempt)) findings += findingText(finding) + "\n";
    EXPECT_EQ(findings, "");
    // The compiled-in catalogue is the same data, with the same notes.
    EXPECT_EQ(notCumulativeKeys(BuiltInData::instance()), exempt);
    EXPECT_EQ(checkCatalogue(builtInCatalogue(), exempt).size(), 0u);
}

std::set<std::string> keysOf(const std::string& text) { return notCumulativeKeys(BuiltInData::parse(text)); }

TEST(BuiltInDataCheck, NotCumulativeNotesMayRunOverTheLinesOfABlock) {
    EXPECT_EQ(keysOf("# Not\n# cumulative: AB01-AB03,\n# CD02H. Others are.\n\"X\"\n# Not cumulative: EF09\n"),
              (std::set<std::string>{"AB01", "AB02", "AB03", "CD02H", "EF09"}));
    EXPECT_EQ(keysOf("\"Not cumulative: AB01\"\n"), std::set<std::string>{}) << "only comments count";
    EXPECT_EQ(keysOf("# Not cumulative:\n\n# AB01\n"), std::set<std::string>{}) << "a blank line ends the block";
    EXPECT_EQ(keysOf("# Not cumulative: CT01H-CT03H, ab01, XY1\n# Not cumulative:, Not  cumulative: ZZ99\n"),
              (std::set<std::string>{"CT01H", "CT02H", "CT03H", "ZZ99"}));
}

// Notes that once sent the scan into a recursion per character: a note
// followed by a long run of blank lines, and a note over a very long list.
TEST(BuiltInDataCheck, LongNotesAreReadInOnePass) {
    const std::string text = dataFileText();
    const std::string blanks = "# Not cumulative: OR01H,\n" + std::string(30000, '\n') + text;
    const CatalogueFile withBlanks(blanks);
    EXPECT_EQ(checkCatalogue(withBlanks.source(), notCumulativeKeys(*withBlanks.source().data)).size(), 0u);

    std::string list = "# Not cumulative:";
    for (int i = 0; i < 60000; ++i) list += " AB" + std::to_string(10 + i % 90) + ",\n#";
    EXPECT_EQ(keysOf(list + " CD01\n\"X\"\n").size(), 91u);
}

}  // namespace
}  // namespace qlp
