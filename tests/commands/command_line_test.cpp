// The command line of the table commands as a user types it: each option
// that takes a value takes it after "=" as well as after a blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;

TEST(CommandLine, EveryOptionTakesItsValueAfterAnEqualsSign) {
    test::TempDir dir;
    const std::string a = dir.file("A.DAT");
    const std::string b = dir.file("B.DAT");
    test::writeFile(a, test::currentLayoutFile());
    test::writeFile(b, test::legacyLayoutFile());
    const struct {
        std::vector<std::string> blank;
        std::vector<std::string> equals;
    } cases[] = {
        {{"--show", a}, {"--show=" + a}},
        {{"--export", a, "--format", "csv"}, {"--export=" + a, "--format=csv"}},
        {{"--diff", a, b}, {"--diff=" + a, b}},
        {{"--export-builtin", "--format", "csv"}, {"--export-builtin", "--format=CSV"}},
        {{"--print-tables", "--range", "WI:WJ", "--company-version", "V25"},
         {"--print-tables", "--range=WI:WJ", "--company-version=v25"}},
    };
    for (const auto& c : cases) {
        const CommandRun blank = test::runCommand(c.blank);
        const CommandRun equals = test::runCommand(c.equals);
        EXPECT_EQ(equals.err, "") << c.equals[0];
        EXPECT_NE(blank.out, "") << c.blank[0];
        EXPECT_EQ(equals.status, blank.status) << c.equals[0];
        EXPECT_EQ(equals.out, blank.out) << c.equals[0];
    }
    const CommandRun output = test::runCommand({"--export=" + a, "--output=" + dir.file("OUT.JSON")});
    EXPECT_EQ(output.status, 0) << output.err;
    const std::string json = test::runCommand({"--export", a}).out;
    EXPECT_EQ(test::readFile(dir.file("OUT.JSON")), std::vector<uint8_t>(json.begin(), json.end()));
}

TEST(CommandLine, RangeCodesAreTakenInEitherCase) {
    test::TempDir dir;
    const CommandRun lower = test::runCommand({"--print-tables", "--range", "wi:wi04"});
    const CommandRun upper = test::runCommand({"--print-tables", "--range", "WI:WI04"});
    EXPECT_EQ(lower.status, 0) << lower.err;
    EXPECT_NE(upper.out.find("WI04"), std::string::npos);
    EXPECT_EQ(lower.out, upper.out);
}

TEST(CommandLine, EveryOptionOfTheCommandsStartsACommandAndNothingElseDoes) {
    for (const char* option : {"--show", "--export=F", "--export-builtin", "--diff", "--print-tables", "--format=csv", "--output",
                               "--range", "--company-version=V25"})
        EXPECT_TRUE(isTableCommandOption(option)) << option;
    for (const char* other : {"--showing", "--sh", "--catalogue", "--drive", "-h", "/NOPIC", "show", "-"})
        EXPECT_FALSE(isTableCommandOption(other)) << other;
}

}  // namespace
}  // namespace qlp
