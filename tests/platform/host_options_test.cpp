#include "platform/host_options.h"

#include <gtest/gtest.h>

namespace qlp {
namespace {

TEST(HostOptions, ATableCommandTakesTheRestOfTheCommandLine) {
    const HostOptions options = parseHostOptions({"/M", "--drive", "C=/srv", "--show", "PRTAX.DAT", "/C", "--bogus"});
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.dosTail, "/M");
    EXPECT_EQ(options.drives.at('C'), "/srv");
    EXPECT_EQ(options.tableCommand, (std::vector<std::string>{"--show", "PRTAX.DAT", "/C", "--bogus"}));

    // Its options may come first; they start the command as well.
    EXPECT_EQ(parseHostOptions({"--format=csv", "--export", "F"}).tableCommand, (std::vector<std::string>{"--format=csv", "--export", "F"}));
    EXPECT_EQ(parseHostOptions({"--output", "X", "--export-builtin"}).tableCommand.front(), "--output");
    EXPECT_TRUE(parseHostOptions({"--diff", "A", "B"}).dosTail.empty());
    // A longer name is not one of them.
    EXPECT_EQ(parseHostOptions({"--showing"}).error, "unknown option --showing");
    EXPECT_TRUE(parseHostOptions({"/NOPIC"}).tableCommand.empty());
}

}  // namespace
}  // namespace qlp
