// A company brought up to a tax update in the real program: the session
// with --year 2026 in a terminal, then --outdated of the saved file.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace qlp {
namespace {

using e2e::run;
using e2e::TmuxSession;

TEST(TaxUpdateSession, TheDemoCompanyTakesThe2026TablesAndIsThenUpToDate) {
    SKIP_WITHOUT_TMUX();
    TmuxSession t;
    const std::string file = t.demo() + "/CO1/PRTAX.DAT";
    // Before: the 1992 tables, which the 2026 catalogue would replace.
    const e2e::CommandResult before = run({QLPTAX_BINARY, "--year", "2026", "--outdated", file});
    EXPECT_EQ(before.status, 1) << before.output;

    t.startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY +
                 "' --year 2026; echo \"EXIT-STATUS $?\"");
    // The release of the update where the built-in one shows.
    ASSERT_TRUE(t.waitForText("Press ENTER to begin.")) << t.screen();
    EXPECT_NE(t.screen().find("V26.01.00   Withholding tables of January, 2026"), std::string::npos) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("CHOOSE A COMPANY")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Do you wish to update the fica rates")) << t.screen();
    EXPECT_NE(t.row(4).find("Update FICA Rates and Limits [N] (2026)"), std::string::npos) << t.screen();
    EXPECT_NE(t.row(4).find("Update Federal Tax Tables [N] (2026)"), std::string::npos) << t.screen();

    // FICA and the federal tables replaced; slot 3 takes Pennsylvania's 2026
    // table; slots 4 and 5 hold 1992 tables the update has no table for and go.
    t.keys({"Y", "Enter"});
    ASSERT_TRUE(t.waitForText("Federal")) << t.screen();
    t.keys({"Y", "Enter"});
    ASSERT_TRUE(t.waitForText("Enter the table number.")) << t.screen();
    ASSERT_TRUE(t.waitForCursor({6, 6})) << t.screen();
    t.keys({"P", "A", "0", "1", "Enter"});
    ASSERT_TRUE(t.waitForText("Changing an existing table will not automatically")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("PA010126: PENNSYLVANIA WITHHOLDING")) << t.screen();
    ASSERT_TRUE(t.waitForCursor({7, 6})) << t.screen();
    for (int row : {7, 8}) {
        ASSERT_TRUE(t.waitForCursor({row, 6})) << t.screen();
        t.keys({"S-F3"});
        ASSERT_TRUE(t.waitForText("Press ENTER to delete highlighted table.")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor([&](const std::string&) {
            return t.row(row).find("WI04") == std::string::npos && t.row(row).find("MN01") == std::string::npos;
        })) << t.screen();
        if (row == 7) t.keys({"Down"});
    }
    t.keys({"F10"});
    ASSERT_TRUE(t.waitForText("Tax table changes have been recorded")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForEnd()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.everything();

    const e2e::CommandResult after = run({QLPTAX_BINARY, "--year", "2026", "--outdated", file});
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_NE(after.output.find("FICA BLOCK: same as the 2026 catalogue\n"
                                "SLOT 1 (FD010126): same as the 2026 catalogue\n"
                                "SLOT 2 (FD020126): same as the 2026 catalogue\n"
                                "SLOT 3 (PA010126): same as the 2026 catalogue\n"),
              std::string::npos)
        << after.output;
    EXPECT_NE(after.output.find("Up to date with the 2026 catalogue (release 26.01.00, January, 2026).\n"),
              std::string::npos)
        << after.output;
    // The saved FICA block is the 2026 one.
    const e2e::CommandResult shown = run({QLPTAX_BINARY, "--show", file});
    EXPECT_NE(shown.output.find("184,500.00"), std::string::npos) << shown.output;
}

}  // namespace
}  // namespace qlp
