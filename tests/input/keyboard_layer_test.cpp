#include <gtest/gtest.h>
#include <sys/stat.h>

#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

struct Rig {
    HeadlessPlatform platform;
    Ui p{platform};
    Rig() {
        p.settings.colours = ColourScheme::colour();
        colour(p.console, 7, 0);
        clearScreen(p.console);
    }
};

TEST(ReadKey, TranslatesAndFiltersKeys) {
    Rig rig;
    enableFkey(rig.p.keyboard, FunctionKey::F10, true);
    rig.platform.key('a')
        .key('a')
        .key(keys::kF12)
        .key(keys::kF9)
        .key(keys::kCtrlPgUp)
        .key(keys::kF11)
        .key(keys::kEnter);
    rig.p.keyboard.upperCaseKeys = false;
    EXPECT_EQ(readKey(rig.p.keyboard), 97);
    rig.p.keyboard.upperCaseKeys = true;
    EXPECT_EQ(readKey(rig.p.keyboard), 65);
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kF10);  // F12 is delivered as F10
    // F9 is disabled: beep and swallow.
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kCtrlPgUp);
    // F11 (261) is outside the accepted set: beep and swallow.
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kEnter);
    EXPECT_EQ(rig.platform.tones.size(), 2u);
}

// Shift-F1..F10 pass only when their flag (11..20) is set; Shift-F12 is
// Shift-F10 and follows its flag.
TEST(ReadKey, ShiftFunctionKeysFollowTheirFlags) {
    Rig rig;
    setFkey(rig.p.keyboard, FunctionKey::ShiftF3, true, "Delete");  // Shift-F3
    rig.platform.key(keys::shiftFunctionKey(5)).key(keys::kShiftF3).key(keys::kShiftF12).key(keys::kShiftF10).key('x');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kShiftF3);
    EXPECT_EQ(rig.platform.tones.size(), 1u);  // Shift-F5
    EXPECT_EQ(readKey(rig.p.keyboard), 'x');
    EXPECT_EQ(rig.platform.tones.size(), 3u);  // Shift-F12 and Shift-F10

    setFkey(rig.p.keyboard, FunctionKey::ShiftF10, true, "Print");
    rig.platform.key(keys::kShiftF12);
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kShiftF10);
    EXPECT_EQ(rig.platform.tones.size(), 3u);
}

TEST(ReadKey, F12BeepsWhenF10IsDisabled) {
    Rig rig;
    rig.platform.key(keys::kF12).key('x');
    EXPECT_EQ(readKey(rig.p.keyboard), 'x');
    ASSERT_EQ(rig.platform.tones.size(), 1u);
    EXPECT_EQ(rig.platform.tones[0].ticks, 1);
    EXPECT_EQ(rig.platform.tones[0].hertz, 1500);
}

TEST(ReadKey, NoSoundWhenSoundIsOff) {
    Rig rig;
    rig.p.settings.soundOn = 0;
    rig.platform.key(keys::kF9).key('x');
    EXPECT_EQ(readKey(rig.p.keyboard), 'x');
    EXPECT_TRUE(rig.platform.tones.empty());
}

TEST(ReadKey, ScriptEndFailsLoudly) {
    Rig rig;
    EXPECT_THROW(readKey(rig.p.keyboard), ScriptExhausted);
}

TEST(LockIndicators, NumLockShownWhileWaiting) {
    Rig rig;
    bool seen = false;
    rig.platform.shiftChange(kNumLockBit).check([&](const TextScreen& s) {
        seen = true;
        EXPECT_EQ(test::rowText(s, 2, 8, 10), "NUM");
        EXPECT_EQ(s.attrAt(2, 8), test::attr(14, 0));
        EXPECT_EQ(test::rowText(s, 2, 3, 5), "   ");
    });
    rig.platform.shiftChange(kCapsLockBit).check([](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 2, 3, 10), "CAP     ");
    });
    rig.platform.key('z');
    EXPECT_EQ(readKey(rig.p.keyboard), 'z');
    EXPECT_TRUE(seen);
}

class MacroTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Rig rig;
    void SetUp() override { rig.p.settings.dataPath = ""; }
};

TEST_F(MacroTest, RecordWritesTheFileBytesAndPlaybackReturnsTheKeys) {
    rig.platform.key(keys::kCtrlR, [](const TextScreen&) {})
        .key('q', [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 2, 13, 16), "KEY?"); })
        .key('A', [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 2, 13, 16), "REC "); })
        .key('B')
        .key(keys::kEnter)
        .key(keys::kCtrlR)
        .key('z');
    EXPECT_EQ(readKey(rig.p.keyboard), 'A');
    EXPECT_EQ(readKey(rig.p.keyboard), 'B');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kEnter);
    EXPECT_EQ(readKey(rig.p.keyboard), 'z');  // Ctrl-R stopped recording and was not returned
    EXPECT_EQ(test::rowText(rig.p.screen(), 2, 13, 16), "    ");
    EXPECT_EQ(test::readFile(dir.file("MACRO.Q")), (std::vector<uint8_t>{3, 0, 65, 66, 13, 0}));

    rig.platform.key(keys::kAltQ + 0).key('y');
    EXPECT_EQ(readKey(rig.p.keyboard), 'A');
    EXPECT_EQ(test::rowText(rig.p.screen(), 2, 13, 16), "PLAY");
    EXPECT_EQ(readKey(rig.p.keyboard), 'B');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kEnter);
    EXPECT_EQ(readKey(rig.p.keyboard), 'y');
    EXPECT_EQ(test::rowText(rig.p.screen(), 2, 13, 16), "    ");
    EXPECT_EQ(rig.p.keyboard.macroState, MacroState::Idle);
}

TEST_F(MacroTest, ShorterRecordingLeavesTheOldTailAndFunctionKeyNames) {
    test::writeFile(dir.file("MACRO.F3"), std::vector<uint8_t>{5, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 0});
    enableFkey(rig.p.keyboard, FunctionKey::F3, true);
    rig.platform.key(keys::kCtrlR).key(keys::kF3).key('Z').key(keys::kCtrlR).key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), 'Z');
    EXPECT_EQ(readKey(rig.p.keyboard), '.');
    EXPECT_EQ(test::readFile(dir.file("MACRO.F3")),
              (std::vector<uint8_t>{1, 0, 'Z', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 0}));
}

TEST_F(MacroTest, ExtendedKeysAreRecordedAsTwoBytesAndPlayedAsTheLowByte) {
    enableFkey(rig.p.keyboard, FunctionKey::F1, true);
    rig.platform.key(keys::kCtrlR).key('7').key(keys::kF1).key(keys::kCtrlR);
    rig.platform.key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kF1);
    EXPECT_EQ(readKey(rig.p.keyboard), '.');
    EXPECT_EQ(test::readFile(dir.file("MACRO.7")), (std::vector<uint8_t>{1, 0, 187, 0}));
    rig.platform.key(keys::kAlt1 + 6).key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kF1);
}

TEST_F(MacroTest, RefusedKeysAreNotRecorded) {
    setFkey(rig.p.keyboard, FunctionKey::ShiftF3, true, "Delete");
    rig.platform.key(keys::kCtrlR)
        .key('S')
        .key(keys::shiftFunctionKey(2))
        .key(keys::kF9)
        .key(keys::kShiftF3)
        .key(keys::kCtrlR);
    rig.platform.key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), keys::kShiftF3);
    EXPECT_EQ(readKey(rig.p.keyboard), '.');
    EXPECT_EQ(test::readFile(dir.file("MACRO.S")), (std::vector<uint8_t>{1, 0, 214, 0}));
}

TEST_F(MacroTest, RefusedNamesAndMissingMacros) {
    rig.platform.key(keys::kCtrlR).key('!').key(keys::kAltQ + 1).key('k');
    EXPECT_EQ(readKey(rig.p.keyboard), 'k');
    EXPECT_EQ(test::rowText(rig.p.screen(), 2, 13, 16), "    ");
    EXPECT_EQ(rig.platform.tones.size(), 2u);  // "!" is no name; MACRO.W does not exist
    EXPECT_FALSE(test::pathExists(dir.file("MACRO.!")));
    EXPECT_FALSE(test::pathExists(dir.file("MACRO.W")));
}

TEST_F(MacroTest, AltWhileRecordingAndCtrlRWhilePlayingBeep) {
    // The keyboard is not read while a macro plays, so a Ctrl-R during
    // playback can only come from the macro itself.
    test::writeFile(dir.file("MACRO.A"), std::vector<uint8_t>{3, 0, 'x', 18, 'y', 0});
    rig.platform.key(keys::kCtrlR).key('B').key(keys::kAltA).key('1').key(keys::kCtrlR);
    EXPECT_EQ(readKey(rig.p.keyboard), '1');
    EXPECT_EQ(rig.platform.tones.size(), 1u);
    EXPECT_EQ(test::readFile(dir.file("MACRO.B")), (std::vector<uint8_t>{1, 0, '1', 0}));
    rig.platform.key(keys::kAltA).key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), 'x');
    EXPECT_EQ(readKey(rig.p.keyboard), 'y');
    EXPECT_EQ(rig.platform.tones.size(), 2u);
    EXPECT_EQ(readKey(rig.p.keyboard), '.');
}

TEST_F(MacroTest, FileShorterThanItsCountPlaysWhatItHolds) {
    test::writeFile(dir.file("MACRO.M"), std::vector<uint8_t>{200, 0, 'o', 'k'});
    rig.platform.key(keys::kAltZ + 6).key('!');
    EXPECT_EQ(readKey(rig.p.keyboard), 'o');
    EXPECT_EQ(readKey(rig.p.keyboard), 'k');
    EXPECT_EQ(readKey(rig.p.keyboard), '!');
    EXPECT_EQ(rig.p.keyboard.macroState, MacroState::Idle);
}

TEST_F(MacroTest, PlaybackRemovesOnlyTheEmptyFileItsOwnOpenMade) {
    // A pipe of the macro's name is no macro: refused at once, and kept.
    ASSERT_EQ(::mkfifo(dir.file("MACRO.A").c_str(), 0644), 0);
    // An empty macro file that was already there stays as well.
    test::writeFile(dir.file("MACRO.B"), "");
    rig.platform.key(keys::kAltA).key(keys::kAltA + 1).key(keys::kAltA + 2).key('k');
    EXPECT_EQ(readKey(rig.p.keyboard), 'k');
    EXPECT_EQ(rig.platform.tones.size(), 3u);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("MACRO.A").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(test::pathExists(dir.file("MACRO.B")));
    EXPECT_FALSE(test::pathExists(dir.file("MACRO.C")));
}

// A macro name planted as a symbolic link is refused like a pipe, for
// recording and for playback: the file it points to stays untouched.
TEST_F(MacroTest, LinkOfTheMacroNameIsRefusedAndItsTargetKept) {
    const std::vector<uint8_t> target{2, 0, 'o', 'k', 0, 'P', 'A', 'Y', 'R', 'O', 'L', 'L'};
    test::writeFile(dir.file("payroll.dat"), target);
    ASSERT_EQ(::symlink("payroll.dat", dir.file("MACRO.Q").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.dat", dir.file("MACRO.W").c_str()), 0);
    rig.platform.key(keys::kCtrlR).key('Q').key('A').key(keys::kCtrlR).key('W').key('B');
    rig.platform.key(keys::kAltQ).key(keys::kAltQ + 1).key('.');
    EXPECT_EQ(readKey(rig.p.keyboard), 'A');  // typed, not recorded
    EXPECT_EQ(readKey(rig.p.keyboard), 'B');
    EXPECT_EQ(readKey(rig.p.keyboard), '.');  // nothing played
    EXPECT_EQ(rig.platform.tones.size(), 4u);
    EXPECT_EQ(rig.p.keyboard.macroState, MacroState::Idle);
    EXPECT_EQ(test::readFile(dir.file("payroll.dat")), target);
    EXPECT_FALSE(test::pathExists(dir.file("nowhere.dat")));
    struct stat st;
    for (const char* link : {"MACRO.Q", "MACRO.W"}) {
        ASSERT_EQ(::lstat(dir.file(link).c_str(), &st), 0) << link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
}

TEST(FkeyStack, SaveRestoreAndNesting) {
    Rig rig;
    setFkey(rig.p.keyboard, FunctionKey::F1, true, "Help");
    setFkey(rig.p.keyboard, FunctionKey::F2, true, "Edit");
    setFkey(rig.p.keyboard, FunctionKey::F10, true, "Save");
    pushKeysClearing(rig.p.keyboard, FunctionKey::F3);  // all but F1 and F2 disabled
    EXPECT_TRUE(fkeyEnabled(rig.p.keyboard, FunctionKey::F1));
    EXPECT_TRUE(fkeyEnabled(rig.p.keyboard, FunctionKey::F2));
    EXPECT_FALSE(fkeyEnabled(rig.p.keyboard, FunctionKey::F10));
    EXPECT_EQ(rig.p.keyboard.fkeys.labels[10], "");
    popKeys(rig.p.keyboard);
    EXPECT_TRUE(fkeyEnabled(rig.p.keyboard, FunctionKey::F10));
    EXPECT_EQ(rig.p.keyboard.fkeys.labels[10], "Save");

    for (int i = 0; i < 6; ++i) pushKeys(rig.p.keyboard);
    EXPECT_EQ(rig.p.keyboard.stackDepth, 6);
    pushKeys(rig.p.keyboard);
    const std::string error = " ***  ERROR! - FKEY NESTING DEPTH 6  ***";
    EXPECT_EQ(test::rowText(rig.p.screen(), 12, 20, 19 + static_cast<int>(error.size())), error);
    EXPECT_EQ(rig.p.keyboard.stackDepth, 6);
}

TEST(FunctionKeyLine, OnlyEnabledLabelsAndAHiddenSecondRow) {
    Rig rig;
    setFkey(rig.p.keyboard, FunctionKey::F1, true, "Help");
    setFkey(rig.p.keyboard, FunctionKey::F10, true, "Save");
    setFkey(rig.p.keyboard, FunctionKey::F5, false, "Gone");
    drawFunctionKeyLine(rig.p.keyboard);
    const TextScreen& s = rig.p.screen();
    EXPECT_ROW(s, 24,
               "F1 Help\xB3"
               "F2     \xB3"
               "F3     \xB3"
               "F4     \xB3"
               "F5     \xB3"
               "F6     \xB3"
               "F7     \xB3"
               "F8     \xB3"
               "F9     \xB3"
               "F10 Save");
    EXPECT_EQ(s.attrAt(24, 80), test::attr(0, 3));
    EXPECT_EQ(s.attrAt(25, 1), test::attr(0, 0));
    EXPECT_EQ(s.attrAt(25, 80), test::attr(0, 0));
}

TEST(FunctionKeyLine, ShiftRowCustomerTermAndF4Setting) {
    Rig rig;
    rig.p.settings.customerTerm = "CLNT";
    rig.p.settings.f4Allowed = 0;
    setFkey(rig.p.keyboard, FunctionKey::F4, true, "Find");
    setFkey(rig.p.keyboard, FunctionKey::F6, true, "cust");
    setFkey(rig.p.keyboard, FunctionKey::ShiftF3, true, "Delete");
    setFkey(rig.p.keyboard, FunctionKey::ShiftF10, true, "Print");
    drawFunctionKeyLine(rig.p.keyboard);
    const TextScreen& s = rig.p.screen();
    EXPECT_EQ(test::rowText(s, 24, 25, 48),
              "F4     \xB3"
              "F5     \xB3"
              "F6 Clnt\xB3");
    EXPECT_ROW(s, 25,
               "Shift \x18\xB3       \xB3"
               "Delete \xB3       \xB3       \xB3       \xB3       \xB3       \xB3       \xB3 Print  ");
    EXPECT_EQ(s.attrAt(25, 1), test::attr(0, 3));
    EXPECT_FALSE(fkeyEnabled(rig.p.keyboard, FunctionKey::F4));
}

}  // namespace
}  // namespace qlp
