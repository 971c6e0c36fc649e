#include "widgets/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::attr;
using test::rowText;

// Paints a value with showField on a row of dots and returns what was
// printed plus one cell beyond it, so that the printed width is checked too.
std::string painted(Ui& p, const std::string& value, int width, int type, const std::string& mask, double scale,
                    int sign, size_t length) {
    colour(p.console, 7, 0);
    printAt(p.console, 1, 1, std::string(80, '.'));
    locate(p.console, 1, 1);
    showField(p, {.type = static_cast<FieldType>(type), .width = width, .mask = mask}, value, scale, sign);
    return rowText(p.screen(), 1, 1, static_cast<int>(length) + 1);
}

TEST(ShowField, PictureRulesAndFormats) {
    struct Case {
        int type;
        const char* mask;
        const char* value;
        int width;
        double scale;
        int sign;
        const char* shown;
    } cases[] = {
        {2, "#####.##", "1250", 8, 100, 1, "   12.50"},
        {2, "#####.##", "12", 8, 100, 1, "    0.12"},
        {2, "#####.##", "", 8, 100, 1, "    0.00"},
        {2, "####.##-", "5", 8, 100, -1, "   0.05-"},
        {2, "####.##-", "5", 8, 100, 1, "   0.05 "},
        {2, "###,###.##", "125075", 10, 100, 1, "  1,250.75"},
        {2, "###,###.##", "12345678", 10, 100, 1, "123,456.78"},
        {2, "#####.##", "1250", 8, 100, -1, "  -12.50"},
        {2, "#.##", "50", 4, 100, -1, "-.50"},
        {2, "##.##", "99999", 5, 100, 1, "%999.99"},        // too many digits: plain format, still too wide
        {2, "#,###.##", "1234567", 8, 100, 1, "12345.67"},  // the separator's place holds a digit
        {2, "#,###.##", "123456", 8, 100, 1, "1,234.56"},
        {2, "##.##", "12345", 5, 1000, 1, "12.35"},  // rounds half away from zero
        {2, "##.##", "12344", 5, 1000, 1, "12.34"},
        {2, "###.##", "99999", 6, 1000, 1, "100.00"},
        {2, "##.#", "999", 4, 100, 1, "10.0"},
        {2, "#.#", "999", 3, 100, 1, "%10.0"},
        {22, "###.##", "1250", 6, 100, 1, " 12.50"},
        {20, "#####", "42", 5, 1, 1, "   42"},
        {4, "#####", "42", 5, 1, -1, "  -42"},
        {4, "#####-", "42", 6, 1, -1, "   42-"},
        {4, "##", "123", 2, 1, 1, "%123"},
        {4, "#,###", "1234", 5, 1, 1, "1,234"},
        {0, "", "secret", 8, 1, 1, "******  "},
        {0, "", "secret", 4, 1, 1, "****"},
        {1, "", "ABC", 6, 1, 1, "ABC   "},
        {18, "", "abcdefgh", 4, 1, 1, "abcd"},
        {19, "", "ab", 3, 1, 1, "ab "},
        {3, "", "070492", 8, 1, 1, "07/04/92"},
        {3, "", "", 8, 1, 1, "  /  /  "},
        {5, "", "5551234", 14, 1, 1, "(   ) 555-1234"},
        {5, "", "6085551234", 14, 1, 1, "(608) 555-1234"},
        {6, "", "123456789", 11, 1, 1, "123-45-6789"},
        {6, "", "12345", 11, 1, 1, "123-45-    "},
        {7, "", "123456", 4, 1, 1, "1234"},
        {8, "", "12", 4, 1, 1, "12  "},
        {9, "", "123", 3, 1, 1, ""},
    };
    HeadlessPlatform platform;
    Ui p(platform);
    for (const Case& c : cases) {
        const std::string expected = std::string(c.shown) + ".";
        EXPECT_EQ(painted(p, c.value, c.width, c.type, c.mask, c.scale, c.sign, std::string(c.shown).size()), expected)
            << "type " << c.type << " mask '" << c.mask << "' value '" << c.value << "'";
    }
}

TEST(ShowField, CodeFieldsWithSixDigits) {
    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.codeFieldDigits = 6;
    EXPECT_EQ(painted(p, "123456", 4, 7, "", 1, 1, 7), "1234-56.");
    EXPECT_EQ(painted(p, "1234", 4, 8, "", 1, 1, 7), "1234-  .");
}

// Runs editField on a prepared script and keeps what the caller sees.
struct FieldOutcome {
    std::string result;
    double amount;
    int key;
    std::string shown;
    uint8_t shownAttr;
    int width;
    int maxLength;
};

class EditFieldTest : public ::testing::Test {
protected:
    EditFieldTest() : p(platform) {
        p.console.currentColours = {1, 7};
        p.settings.workingDate = 920615;
        setFkey(p.keyboard, FunctionKey::F1, true, "Help");
        setFkey(p.keyboard, FunctionKey::F2, true, "Edit");
    }

    FieldOutcome run(int type, int width, int maxLength, const std::string& mask, const std::string& value,
                     int row = 10, int col = 20) {
        colour(p.console, 7, 0);
        printAt(p.console, row, 1, std::string(80, ' '));
        const FieldResult r = editField(p,
                                        {.row = row,
                                         .col = col,
                                         .type = static_cast<FieldType>(type),
                                         .width = width,
                                         .maxLength = maxLength,
                                         .mask = mask},
                                        value);
        last = r;
        width = r.width;
        maxLength = r.maxLength;
        const int shownWidth = type == 3 ? 8 : (type == 5 ? 14 : (type == 6 ? 11 : width));
        return {r.text,
                r.amount,
                r.exitKey,
                rowText(p.screen(), row, col, col + shownWidth - 1),
                p.screen().attrAt(row, col),
                width,
                maxLength};
    }

    HeadlessPlatform platform;
    Ui p;
    FieldResult last;
};

TEST_F(EditFieldTest, QuickEntryPerType) {
    struct Case {
        int type;
        int width;
        int maxLength;
        const char* mask;
        const char* value;
        std::vector<int> keys;
        const char* result;
        double amount;
        int exitKey;
        const char* shown;
        size_t beeps;
    } cases[] = {
        // A fresh field: the first key replaces the old value.
        {1, 6, 6, "", "ABC", {'x', keys::kEnter}, "X     ", 0, 13, "X     ", 0},
        {1, 6, 6, "", "ABC", {keys::kBackspace}, "ABC   ", 0, 8, "ABC   ", 0},
        {1, 6, 6, "", "", {'a', 'b', 'c', keys::kTab}, "ABC   ", 0, 9, "ABC   ", 0},
        {18, 6, 6, "", "", {'a', 'b', 'c', keys::kEnter}, "abc   ", 0, 13, "abc   ", 0},
        {1, 4, 4, "", "", {'a', 'b', 'c', 'd', 'e', keys::kEnter}, "ABCD", 0, 13, "ABCD", 1},
        {1, 6, 6, "", "", {'a', 'b', keys::kBackspace, 'c', keys::kDown}, "AC    ", 0, 208, "AC    ", 0},
        {1, 6, 6, "", "AB", {'x', keys::kBackspace, keys::kBackspace, keys::kEnter}, "      ", 0, 13, "      ", 1},
        {19, 6, 6, "", "OLD", {' '}, "OLD   ", 0, 32, "OLD   ", 0},
        {19, 6, 6, "", "", {'a', ' ', 'b', keys::kEnter}, "a b   ", 0, 13, "a b   ", 0},
        {0, 6, 6, "", "", {'p', 'w', keys::kEnter}, "pw", 0, 13, "**    ", 0},
        // A mask fills an empty text field; left as it is, the field returns the caller's value.
        {1, 4, 4, "_", "", {keys::kEnter}, "", 0, 13, "____", 0},
        {1, 4, 4, "_", "", {'a', keys::kEnter}, "A   ", 0, 13, "A   ", 0},
        // Amounts: digits typed without a point are the lowest digits.
        {2, 8, 8, "#####.##", "", {'1', '2', '.', '5', keys::kEnter}, "1250", 1250, 13, "   12.50", 0},
        {2, 8, 8, "#####.##", "", {'1', '2', keys::kEnter}, "12", 12, 13, "    0.12", 0},
        {2, 8, 8, "#####.##", "", {'.', '5', keys::kEnter}, "050", 50, 13, "    0.50", 0},
        {2, 8, 8, "#####.##", "", {'1', '.', '.', '5', keys::kEnter}, "150", 150, 13, "    1.50", 1},
        {2, 8, 8, "#####.##", "", {'1', '.', '2', '3', '4', keys::kEnter}, "123", 123, 13, "    1.23", 1},
        {2, 8, 8, "#####.##", "", {'1', '.', '5', keys::kBackspace, '7', keys::kEnter}, "170", 170, 13, "    1.70", 0},
        {2,
         8,
         8,
         "#####.##",
         "",
         {'1', '.', '5', keys::kBackspace, keys::kBackspace, keys::kBackspace, '7', keys::kEnter},
         "7",
         7,
         13,
         "    0.07",
         0},
        {2, 8, 8, "####.##-", "", {'-', '5', keys::kEnter}, "-5", -5, 13, "   0.05-", 0},
        {2, 8, 8, "####.##-", "-125", {keys::kEnter}, "-125", -125, 13, "   1.25-", 0},
        {2, 8, 8, "####.##-", "-125", {'-', '-', '9', keys::kEnter}, "-9", -9, 13, "   0.09-", 0},
        {2, 8, 8, "#####.##", "", {'-', '5', keys::kEnter}, "5", 5, 13, "    0.05", 0},
        {2, 8, 3, "#####.##", "", {'1', '2', '.', keys::kEnter}, "12", 12, 13, "    0.12", 1},
        {2, 8, 8, "#####.##", "1250", {'x', '3', keys::kEnter}, "3", 3, 13, "    0.03", 0},
        {2, 8, 8, "#####.##", "1250", {keys::kUp}, "1250", 1250, 200, "   12.50", 0},
        {22, 6, 6, "#####", "", {'1', '.', '5', keys::kEnter}, "150", 150, 13, " 1.50 ", 0},  // mask becomes ##.##
        {20, 5, 5, "#####", "", {'4', '2', keys::kEnter}, "42", 42, 13, "   42", 0},
        // Whole numbers, with and without negatives.
        {4, 6, 6, "#####-", "", {'-', '4', '2', keys::kEnter}, "-42", -42, 13, "   42-", 0},
        {4, 5, 5, "#####", "", {'-', '4', '2', keys::kEnter}, "42", 42, 13, "   42", 0},
        {4, 3, 3, "###", "", {'1', '2', '3', '4', '5', keys::kEnter}, "123", 123, 13, "123", 2},
        {4, 5, 5, "#####", "", {'4', 'a', '2', keys::kEnter}, "42", 42, 13, "   42", 0},
        // Dates: MMDDYY typed, YYMMDD returned; four digits take the working date's year.
        {3, 8, 6, "", "", {'0', '7', '0', '4', keys::kEnter}, "920704", 920704, 13, "07/04/92", 0},
        {3, 8, 6, "", "", {'0', '7', '0', '4', '9', '3', keys::kEnter}, "930704", 930704, 13, "07/04/93", 0},
        {3, 8, 6, "", "920615", {keys::kEnter}, "920615", 920615, 13, "06/15/92", 0},
        {3, 8, 6, "", "0", {keys::kEnter}, "", 0, 13, "  /  /  ", 0},
        {3, 8, 6, "", "", {'0', '7', '/', '0', '4', '9', '3', '1', keys::kEnter}, "930704", 930704, 13, "07/04/93", 1},
        // Telephone, identity and code numbers.
        {5,
         10,
         10,
         "",
         "",
         {'5', '5', '5', '1', '2', '3', '4', keys::kEnter},
         "   5551234",
         5551234,
         13,
         "(   ) 555-1234",
         0},
        {5, 10, 10, "", "6085551234", {keys::kEnter}, "6085551234", 6085551234.0, 13, "(608) 555-1234", 0},
        {6,
         9,
         9,
         "",
         "",
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', keys::kEnter},
         "123456789",
         123456789,
         13,
         "123-45-6789",
         0},
        {7, 6, 6, "", "", {'1', '2', '3', '4', keys::kEnter}, "123400", 123400, 13, "1234  ", 0},
        {7, 6, 6, "", "0", {'1', '2', '3', '4', '5', '6', keys::kEnter}, "123456", 123456, 13, "1234  ", 0},
    };
    for (const Case& c : cases) {
        for (int key : c.keys) platform.key(key);
        const size_t tonesBefore = platform.tones.size();
        const FieldOutcome out = run(c.type, c.width, c.maxLength, c.mask, c.value);
        const std::string label = "type " + std::to_string(c.type) + " mask '" + c.mask + "' value '" + c.value + "'";
        EXPECT_EQ(out.result, c.result) << label;
        EXPECT_EQ(out.amount, c.amount) << label;
        EXPECT_EQ(out.key, c.exitKey) << label;
        EXPECT_EQ(out.shown, c.shown) << label;
        EXPECT_EQ(out.shownAttr, attr(1, 7)) << label << ": the field is left in the current colours";
        EXPECT_EQ(platform.tones.size() - tonesBefore, c.beeps) << label;
        EXPECT_EQ(platform.pendingKeys(), 0u) << label;
    }
}

TEST_F(EditFieldTest, CaseRuleIsLeftAsTheTypeSetIt) {
    platform.key(keys::kEnter);
    run(18, 4, 4, "", "");
    EXPECT_FALSE(p.keyboard.upperCaseKeys);
    platform.key(keys::kEnter);
    run(2, 8, 8, "#####.##", "");
    EXPECT_TRUE(p.keyboard.upperCaseKeys);
}

TEST_F(EditFieldTest, TypingShowsInReversedColoursWithTheMinusFirst) {
    platform.key('-').check([](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 10, 20, 27), "   0.00-");
        EXPECT_EQ(s.attrAt(10, 20), attr(7, 1));
    });
    platform.key('5').check([](const TextScreen& s) { EXPECT_EQ(rowText(s, 10, 20, 27), "   0.05-"); });
    platform.key(keys::kEnter);
    run(2, 8, 8, "####.##-", "");
    EXPECT_EQ(last.amount, -5);
}

TEST_F(EditFieldTest, CursorSkipsTheDateSlashes) {
    const int expected[] = {20, 21, 23, 24, 26, 27};
    for (int i = 0; i < 6; ++i) {
        platform.check([&, i](const TextScreen& s) {
            EXPECT_EQ(s.cursorCol(), expected[i]) << "after " << i << " digits";
            EXPECT_TRUE(s.cursorVisible());
        });
        platform.key('1');
    }
    platform.key(keys::kEnter);
    run(3, 8, 6, "", "");
}

TEST_F(EditFieldTest, EscRestartsATouchedFieldAndLeavesAnUntouchedOne) {
    platform.type("XY");
    platform.key(keys::kEsc);
    platform.check([](const TextScreen& s) { EXPECT_EQ(rowText(s, 10, 20, 25), "ABC   "); });
    platform.key('Z');  // the restarted field is untouched again: Z replaces ABC
    platform.key(keys::kEsc);
    platform.key(keys::kEsc);
    const FieldOutcome out = run(1, 6, 6, "", "ABC");
    EXPECT_EQ(out.result, "ABC   ");
    EXPECT_EQ(out.key, 27);
    EXPECT_EQ(out.shown, "ABC   ");
}

TEST_F(EditFieldTest, EscRestoresTheEntrySign) {
    platform.key('-');
    platform.key('7');
    platform.key(keys::kEsc);
    platform.key(keys::kEsc);
    const FieldOutcome out = run(2, 8, 8, "####.##-", "-125");
    EXPECT_EQ(out.result, "-125");
    EXPECT_EQ(out.amount, -125);
}

TEST_F(EditFieldTest, DisplayOnlyPaintsAndReturnsAtOnce) {
    const FieldResult r = editField(p,
                                    {.row = 10,
                                     .col = 20,
                                     .type = FieldType::Amount,
                                     .width = 8,
                                     .maxLength = 8,
                                     .mask = "#####.##",
                                     .displayOnly = true},
                                    "1250");
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(rowText(p.screen(), 10, 20, 27), "   12.50");
    EXPECT_EQ(p.screen().attrAt(10, 20), attr(1, 7));
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.exitKey, 0);
}

TEST_F(EditFieldTest, SixDigitCodeFields) {
    p.settings.codeFieldDigits = 6;
    platform.type("1234");
    platform.key(keys::kEnter);
    FieldOutcome out = run(7, 7, 6, "", "");
    EXPECT_EQ(out.result, "123400");
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.maxLength, 4);
    EXPECT_EQ(rowText(p.screen(), 10, 20, 26), "1234-00");

    // Type 8 sits one column to the right.
    platform.check([](const TextScreen& s) { EXPECT_EQ(s.cursorCol(), 21); });
    platform.type("98");
    platform.key(keys::kEnter);
    out = run(8, 7, 6, "", "555512");
    EXPECT_EQ(out.result, "98");
    EXPECT_EQ(rowText(p.screen(), 10, 21, 27), "98  -  ");
}

TEST_F(EditFieldTest, EditModeOverwriteInsertAndDelete) {
    // Overwrite from the end of the text.
    platform.key(keys::kF2);
    platform.key('D', [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 2, 13, 16), "EDIT");
        EXPECT_EQ(s.cursorCol(), 23);
        EXPECT_TRUE(s.cursorVisible());
    });
    platform.key(keys::kEnter);
    FieldOutcome out = run(1, 6, 6, "", "ABC");
    EXPECT_EQ(out.result, "ABCD  ");
    EXPECT_EQ(out.key, 13);
    EXPECT_EQ(rowText(p.screen(), 2, 13, 16), "    ");

    platform.key(keys::kF2);
    platform.key(keys::kHome);
    platform.key(keys::kIns);
    platform.key('x', [](const TextScreen& s) { EXPECT_EQ(rowText(s, 2, 13, 16), "INS "); });
    platform.key(keys::kRight);
    platform.key(keys::kDel);
    platform.key(keys::kEnd);
    platform.key(keys::kBackspace);
    platform.key(keys::kTab);
    out = run(18, 6, 6, "", "abc");
    EXPECT_EQ(out.result, "xa    ");
    EXPECT_EQ(out.key, 9);

    // F2 returns to quick entry with the field touched: typing appends.
    platform.key(keys::kF2);
    platform.key(keys::kHome);
    platform.key('Z');
    platform.key(keys::kF2);
    platform.key('Q');
    platform.key(keys::kEnter);
    out = run(1, 6, 6, "", "ABC");
    EXPECT_EQ(out.result, "ZBCQ  ");

    // Esc in edit mode restarts the field with its entry value.
    platform.key(keys::kF2);
    platform.key('Z');
    platform.key(keys::kEsc);
    platform.key(keys::kEsc);
    out = run(1, 6, 6, "", "ABC");
    EXPECT_EQ(out.result, "ABC   ");
    EXPECT_EQ(out.key, 27);
}

TEST_F(EditFieldTest, EditModeCursorLimitsAndSign) {
    // Typing past the last cell keeps nothing and beeps; Left at 0 beeps.
    platform.key(keys::kF2);
    platform.type("WXYZ");
    platform.key(keys::kHome);
    platform.key(keys::kLeft);
    platform.key(keys::kEnter);
    const size_t tonesBefore = platform.tones.size();
    FieldOutcome out = run(1, 4, 4, "", "AB");
    EXPECT_EQ(out.result, "ABWX");
    EXPECT_EQ(platform.tones.size() - tonesBefore, 3u);  // Y, Z and Left

    // A minus typed in edit mode makes the amount negative.
    platform.key(keys::kF2);
    platform.key(keys::kHome);
    platform.key(keys::kIns);
    platform.key('-');
    platform.key(keys::kEnter);
    out = run(2, 8, 8, "####.##-", "1250");
    EXPECT_EQ(out.result, "-1250");
    EXPECT_EQ(out.amount, -1250);
    EXPECT_EQ(out.shown, "  12.50-");

    // Without "-" in the mask the minus is ignored.
    platform.key(keys::kF2);
    platform.key(keys::kHome);
    platform.key(keys::kIns);
    platform.key('-');
    platform.key(keys::kEnter);
    out = run(2, 8, 8, "#####.##", "1250");
    EXPECT_EQ(out.result, "1250");
}

TEST_F(EditFieldTest, DisabledFunctionKeysNeverReachTheField) {
    enableFkey(p.keyboard, FunctionKey::F2, false);
    platform.key(keys::kF2);
    platform.key(keys::kF3);
    platform.key('Q');
    platform.key(keys::kEnter);
    const FieldOutcome out = run(1, 4, 4, "", "AB");
    EXPECT_EQ(out.result, "Q   ");
    EXPECT_EQ(platform.tones.size(), 2u);
}

TEST_F(EditFieldTest, EnabledFunctionKeysEndTheField) {
    setFkey(p.keyboard, FunctionKey::F6, true, "List");
    platform.key('A');
    platform.key(keys::kF6);
    const FieldOutcome out = run(18, 8, 8, "", "WI04");
    EXPECT_EQ(out.result, "A       ");
    EXPECT_EQ(out.key, keys::kF6);
}

TEST(EditChoice, SpaceStepsLettersChooseAndEnterReturns) {
    HeadlessPlatform platform;
    Ui p(platform);
    p.console.currentColours = {1, 7};
    std::vector<std::string> texts = {"?", "No", "Yes"};
    platform.key(' ', [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 4, 33, 35), "No ");
        EXPECT_EQ(s.attrAt(4, 33), attr(7, 1));
        EXPECT_TRUE(s.cursorVisible());
        EXPECT_EQ(s.cursorCol(), 33);
    });
    platform.key(' ', [](const TextScreen& s) { EXPECT_EQ(rowText(s, 4, 33, 35), "Yes"); });
    platform.key('y', [](const TextScreen& s) { EXPECT_EQ(rowText(s, 4, 33, 35), "No "); });
    platform.key('Y');
    platform.key(keys::kEnter, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 4, 33, 35), "Yes"); });
    const FieldResult r = editChoice(p, 4, 33, "NY", texts, "N");
    EXPECT_EQ(r.text, "Y");
    EXPECT_EQ(r.exitKey, 13);
    EXPECT_EQ(texts[0], "   ");
    EXPECT_EQ(platform.tones.size(), 1u);
    EXPECT_EQ(p.screen().attrAt(4, 33), attr(1, 7));
    EXPECT_FALSE(p.screen().cursorVisible());
    EXPECT_FALSE(p.keyboard.upperCaseKeys);
}

TEST(EditChoice, ExitKeysAndAValueOutsideTheKeys) {
    HeadlessPlatform platform;
    Ui p(platform);
    setFkey(p.keyboard, FunctionKey::F1, true, "Help");
    std::vector<std::string> texts = {"", "N", "Y"};
    for (int key : {keys::kF1, keys::kRight, keys::kBackspace, keys::kPgDn, keys::kEsc}) {
        platform.key(key);
        const FieldResult r = editChoice(p, 4, 71, "NY", texts, "N");
        EXPECT_EQ(r.exitKey, key);
        EXPECT_EQ(r.text, "N");
    }
    // A value that is none of the keys shows the blank text; space starts at the first key.
    platform.key(keys::kEnter, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 4, 71, 71), " "); });
    EXPECT_EQ(editChoice(p, 4, 71, "NY", texts, "X").text, "X");
    platform.key(' ');
    platform.key(keys::kEnter);
    EXPECT_EQ(editChoice(p, 4, 71, "NY", texts, "X").text, "N");
}

}  // namespace
}  // namespace qlp
