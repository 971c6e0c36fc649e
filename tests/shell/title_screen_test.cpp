#include <gtest/gtest.h>

#include "shell/title_screen.h"

namespace qlp {
namespace {

TEST(OptionText, TailRule) {
    struct Case {
        const char* tail;
        const char* option;
    } cases[] = {
        {"/nopic", "/NOPIC"},        {"  /m  ", "/M"}, {"/M /NOPIC", "M /NOPIC"}, {"", ""}, {"xyz /C", "XYZ /C"},
        {"abcdefgh /C", "DEFGH /C"},
    };
    for (const Case& c : cases) EXPECT_EQ(optionTextOf(c.tail), c.option) << "tail '" << c.tail << "'";
}

}  // namespace
}  // namespace qlp
