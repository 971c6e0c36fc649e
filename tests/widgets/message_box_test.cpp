#include <gtest/gtest.h>

#include <cstring>

#include "core/program.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "test_support.h"
#include "widgets/message_box.h"

namespace qlp {
namespace {

using Rig = test::ProgramRig;

TEST(MessageBox, NoticeShowsLinesAndHintAndLeavesNoTrace) {
    Rig rig;
    setFkey(rig.p, 1, true, "Help");
    setFkey(rig.p, 10, true, "Save");
    const auto before = rig.snapshot();
    const auto keysBefore = rig.p.keyboard.fkeys;
    bool checked = false;
    rig.platform.key(keys::kF10).key('x').key(keys::kEsc, [&](const TextScreen& s) {
        checked = true;
        // 10 characters start at column 35; 60 characters at column 10 (over the border).
        EXPECT_EQ(test::rowText(s, 12, 35, 44), "Bad browse");
        EXPECT_EQ(test::rowText(s, 13, 10, 69), std::string(60, '6'));
        EXPECT_EQ(test::rowText(s, 15, 34, 46), "\xAE Press ESC \xAF");
        EXPECT_EQ(s.attrAt(12, 35), test::attr(7, 4));  // notice colours
        EXPECT_EQ(s.attrAt(16, 8), test::attr(0, 0));   // shadow
        // Every function key is disabled while the box is up.
        EXPECT_EQ(test::rowText(s, 24, 1, 8), "F1     \xB3");
    });
    messageBox(rig.p, "Bad browse", std::string(60, '6'), kNoticeMode);
    EXPECT_TRUE(checked);
    EXPECT_EQ(rig.p.lastExitKey, keys::kEsc);
    EXPECT_EQ(rig.snapshot(), before);
    EXPECT_EQ(rig.p.keyboard.fkeys.enabled, keysBefore.enabled);
    EXPECT_EQ(rig.p.currentColours, (ColourPair{1, 7}));
    // F10 was refused by readKey (disabled), "x" by the box: two refusal beeps
    // after the box's own tone.
    ASSERT_EQ(rig.platform.tones.size(), 3u);
    EXPECT_EQ(rig.platform.tones[0].ticks, 6);
    EXPECT_EQ(rig.platform.tones[0].hertz, 1000);
    EXPECT_EQ(rig.platform.tones[1].hertz, 1500);
}

TEST(MessageBox, QuestionAcceptsF10AndShowsItsHint) {
    Rig rig;
    rig.platform.key(keys::kF10, [](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 15, 19, 60), "\xAE Press ENTER to continue, ESC to cancel \xAF");
        EXPECT_EQ(test::rowText(s, 12, 14, 64), "Changes made during this session will be cancelled.");
        EXPECT_EQ(s.attrAt(12, 14), test::attr(0, 2));  // question colours
        EXPECT_EQ(test::rowText(s, 24, 73, 80), "F10     ");
    });
    messageBox(rig.p, "Changes made during this session will be cancelled.", "", kQuestionMode);
    EXPECT_EQ(rig.p.lastExitKey, keys::kF10);
}

TEST(MessageBox, ClosingKeysAndEmptySecondLine) {
    for (int key : {int(keys::kSpace), int(keys::kEnter), int('!'), int(keys::kEsc)}) {
        Rig rig;
        rig.platform.key(key, [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 13, 11, 69), std::string(59, ' ')); });
        messageBox(rig.p, "Payroll tax table file corrupted.", "", kNoticeMode);
        EXPECT_EQ(rig.p.lastExitKey, key);
    }
}

TEST(MessageBox, NegativeModeHasNoHintLine) {
    Rig rig;
    rig.platform.key(keys::kEnter, [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 15, 11, 69), std::string(59, '\xCD')); });
    messageBox(rig.p, "Print cancel was selected.", "Press ESC to cancel printing.  ENTER = Continue.", -1);
}

TEST(TitleLine, CompanyAndDateCentredBetweenBars) {
    Rig rig;
    rig.p.settings.companyName = "Harbor Lane Bakery            ";
    rig.p.settings.workingDate = 920615;
    showTitleLine(rig.p);
    EXPECT_ROW(rig.p.screen(), 1, " Quillbook Plus Payroll \xBA      Harbor Lane Bakery      \xBA        06/15/92        ");
    EXPECT_EQ(rig.p.screen().attrAt(1, 1), test::attr(0, 3));
    EXPECT_EQ(rig.p.screen().cursorRow(), 2);
}

}  // namespace
}  // namespace qlp
