// The command line of the table commands as a user types it: each option
// that takes a value takes it after "=" as well as after a blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
    for (const char* option : {"--show", "--export=F", "--export-builtin", "--diff", "--print-tables", "--format=csv",
                               "--output", "--range", "--company-version=V25"})
        EXPECT_TRUE(isTableCommandOption(option)) << option;
    for (const char* other : {"--showing", "--sh", "--catalogue", "--drive", "-h", "/NOPIC", "show", "-"})
        EXPECT_FALSE(isTableCommandOption(other)) << other;
}

TEST(CommandLine, MessagesNameTheRealCause) {
    test::TempDir dir;
    test::writeFile(dir.file("A.DAT"), test::currentLayoutFile());
    const std::string folder = dir.file("CO1");
    std::filesystem::create_directory(folder);
    const std::string missing = dir.file("missing");
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--show", folder}, folder + ": cannot read it: is a directory"},
        {{"--show", "/dev/null"}, "/dev/null: cannot read it: is not a regular file"},
        {{"--diff", dir.file("A.DAT"), "/dev/null"}, "/dev/null: cannot read it: is not a regular file"},
        {{"--show", missing + "/PRTAX.DAT"},
         missing + "/PRTAX.DAT: cannot read it: the folder " + missing + " does not exist"},
        {{"--show", dir.file("NONE.DAT")}, dir.file("NONE.DAT") + ": cannot read it: no such file"},
        {{"--export", dir.file("A.DAT"), "--output", missing + "/x.json"},
         missing + "/x.json: cannot write it: the folder " + missing + " does not exist"},
        {{"--export", dir.file("A.DAT"), "--output", folder}, folder + ": cannot write it: is a directory"},
        {{"--print-tables", "--range", "WI:WJ", "--output", missing + "/r.prn"},
         missing + "/r.prn: cannot write it: the folder " + missing + " does not exist"},
    };
    for (const auto& c : cases) {
        const CommandRun r = test::runCommand(c.arguments);
        EXPECT_NE(r.status, 0) << c.err;
        EXPECT_EQ(r.err, "qlptax: " + c.err + "\n");
    }
    EXPECT_FALSE(test::pathExists(missing));
}

TEST(CommandLine, DiffSaysWhenBytesOutsideTheComparedFieldsDiffer) {
    test::TempDir dir;
    const std::vector<uint8_t> original = test::currentLayoutFile();
    std::vector<uint8_t> tail = original;
    tail.push_back('x');  // a longer file's tail
    std::vector<uint8_t> note = original;
    note[740 + 700] ^= 0x20;  // a reserved byte of record 1
    test::writeFile(dir.file("A.DAT"), original);
    test::writeFile(dir.file("TAIL.DAT"), tail);
    test::writeFile(dir.file("NOTE.DAT"), note);
    for (const char* other : {"TAIL.DAT", "NOTE.DAT"}) {
        const CommandRun r = test::runCommand({"--diff", dir.file("A.DAT"), dir.file(other)});
        EXPECT_EQ(r.status, 0) << other;
        EXPECT_EQ(r.out, "--- " + dir.file("A.DAT") + "\n+++ " + dir.file(other) +
                             "\nthe files also differ outside the compared fields (reserved bytes)\n")
            << other;
    }
    // A difference in a field is only that.
    std::vector<uint8_t> changed = original;
    test::putInt32(changed, test::kCurrentSlot1Percent2, 1600000);
    test::writeFile(dir.file("B.DAT"), changed);
    const CommandRun field = test::runCommand({"--diff", dir.file("A.DAT"), dir.file("B.DAT")});
    EXPECT_EQ(field.status, 1);
    EXPECT_EQ(field.out.find("reserved"), std::string::npos) << field.out;
    EXPECT_EQ(test::runCommand({"--diff", dir.file("A.DAT"), dir.file("A.DAT")}).out, "");
}

}  // namespace
}  // namespace qlp
