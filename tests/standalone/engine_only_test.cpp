// Built and linked against the engine's libraries alone (no screen, no
// keyboard, no widgets): the table commands run without any of the screens.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "taxdata/catalogue.h"

namespace qlp {
namespace {

TEST(EngineAlone, RunsATableCommand) {
    std::ostringstream out, err;
    const int status = runTableCommand({"--export-builtin", "--format", "csv"}, out, err, builtInCatalogue());
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("FD010392"), std::string::npos);
}

}  // namespace
}  // namespace qlp
