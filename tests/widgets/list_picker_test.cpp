#include "widgets/list_picker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::attr;
using test::attrRow;
using test::rowText;

// A list the size of the TAX TABLE LIST: 24 jurisdictions with ten tables
// each, named as the built-in tables are. Wisconsin is items 221 to 230.
std::vector<std::string> taxTableList() {
    static const char* states[][2] = {
        {"AL", "ALABAMA"},      {"AR", "ARKANSAS"},  {"AZ", "ARIZONA"},   {"CA", "CALIFORNIA"}, {"CO", "COLORADO"},
        {"CT", "CONNECTICUT"},  {"DE", "DELAWARE"},  {"GA", "GEORGIA"},   {"HI", "HAWAII"},     {"ID", "IDAHO"},
        {"IA", "IOWA"},         {"KS", "KANSAS"},    {"LA", "LOUISIANA"}, {"ME", "MAINE"},      {"MD", "MARYLAND"},
        {"MI", "MICHIGAN"},     {"MN", "MINNESOTA"}, {"NY", "NEW YORK"},  {"OH", "OHIO"},       {"OK", "OKLAHOMA"},
        {"PA", "PENNSYLVANIA"}, {"VT", "VERMONT"},   {"WI", "WISCONSIN"}, {"WY", "WYOMING"},
    };
    std::vector<std::string> items;
    for (const auto& state : states) {
        for (int table = 1; table <= 10; ++table) {
            char code[16];
            std::snprintf(code, sizeof code, "%s%02d0192", state[0], table);
            items.push_back(std::string(code) + ": " + state[1] + " WITHHOLDING - TABLE " + std::to_string(table));
        }
    }
    return items;
}

std::string over(std::string row, int col, const std::string& text) {
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
    return row;
}

std::string pad(const std::string& text, size_t width) {
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

class PickerTest : public ::testing::Test {
protected:
    PickerTest() : p(platform) {
        p.console.currentColours = {1, 7};
        // A screen under the picker with a different character and
        // attribute in every cell, so that a restore is exact or fails.
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                p.screen().put(row, col, static_cast<uint8_t>('A' + (row * 7 + col) % 26),
                               static_cast<uint8_t>((row + col) % 128));
        std::memcpy(before, p.screen().memory(), TextScreen::kBytes);
        setFkey(p.keyboard, FunctionKey::F1, true, "Help");
        setFkey(p.keyboard, FunctionKey::F2, true, "Edit");
        setFkey(p.keyboard, FunctionKey::F6, true, "List");
        setFkey(p.keyboard, FunctionKey::F8, false, "Prev");
        setFkey(p.keyboard, FunctionKey::F10, true, "Save");
        setFkey(p.keyboard, FunctionKey::ShiftF3, true, "");
        p.keyboard.upperCaseKeys = true;
        keysBefore = p.keyboard.fkeys;
    }

    // The TAX TABLE LIST call of the update session.
    void pickTaxTable(int& selection) {
        last = pickFromList(p, items, static_cast<int>(items.size()),
                            {.style = PickerStyle::Sized,
                             .width = 70,
                             .selection = selection,
                             .centre = true,
                             .wordColumn = 7,
                             .colours = p.settings.colours.listColours,
                             .title = "TAX TABLE LIST",
                             .row = 12,
                             .col = 4});
        selection = last.item;
    }

    void pickCompany(const std::vector<std::string>& names, int& selection) {
        const ColourPair prompt = p.settings.colours.promptColours;
        last = pickFromList(p, names, static_cast<int>(names.size()),
                            {.style = PickerStyle::Large,
                             .selection = selection,
                             .wordColumn = 1,
                             .colours = {prompt.bg, prompt.fg},
                             .title = "CHOOSE A COMPANY"});
        selection = last.item;
    }

    PickResult last;

    void expectRestored() {
        EXPECT_EQ(std::memcmp(before, p.screen().memory(), TextScreen::kBytes), 0)
            << "the screen under the picker changed";
        EXPECT_EQ(p.keyboard.fkeys.enabled, keysBefore.enabled);
        EXPECT_EQ(p.keyboard.fkeys.labels[8], "Prev");
        EXPECT_TRUE(p.keyboard.upperCaseKeys);
        EXPECT_EQ(p.console.activeColours, p.console.currentColours);
        EXPECT_EQ(p.console.windows.windowDepth, 0);
        EXPECT_EQ(platform.pendingKeys(), 0u) << "the picker returned before the script ended";
    }

    // Rows of the TAX TABLE LIST box: frame over columns 4 to 79, rows 13 to
    // 21, shadow over columns 2 to 77, rows 14 to 22; items centred on the
    // longest (45 characters) from column 20.
    std::string backgroundRow(int row) const {
        std::string text;
        for (int col = 1; col <= 80; ++col) text += static_cast<char>(before[((row - 1) * 80 + col - 1) * 2]);
        return text;
    }
    std::string taxRowFrame(int row) const {
        std::string text = backgroundRow(row);
        if (row == 14) text = over(text, 2, "\xC9" + std::string(74, '\xCD') + "\xBB");
        if (row > 14 && row < 22) text = over(text, 2, "\xBA" + std::string(74, ' ') + "\xBA");
        if (row == 22) text = over(text, 2, "\xC8" + std::string(74, '\xCD') + "\xBC");
        if (row == 13) text = over(text, 4, "\xC9" + std::string(74, '\xCD') + "\xBB");
        if (row > 13 && row < 21) text = over(text, 4, "\xBA" + std::string(74, ' ') + "\xBA");
        if (row == 21) text = over(text, 4, "\xC8" + std::string(74, '\xCD') + "\xBC");
        if (row == 14) text = over(text, 35, "TAX TABLE LIST");
        return text;
    }
    std::string taxItemRow(int row, int item, char mark = ' ') const {
        return over(over(taxRowFrame(row), 20, pad(items[static_cast<size_t>(item - 1)], 46)), 5, std::string(1, mark));
    }
    // Checks the five item rows, the highlight and the scroll marks.
    void expectTaxPage(const TextScreen& s, int topItem, int selection) const {
        for (int i = 0; i < 5; ++i) {
            char mark = ' ';
            if (i == 0 && topItem > 1) mark = '\x18';
            if (i == 4 && topItem + 4 < 240) mark = '\x19';
            EXPECT_TRUE(test::rowsEqual(taxItemRow(16 + i, topItem + i, mark), rowText(s, 16 + i))) << "row " << 16 + i;
            const uint8_t expected = topItem + i == selection ? attr(1, 7) : attr(7, 1);
            EXPECT_EQ(s.attrAt(16 + i, 20), expected) << "row " << 16 + i;
            EXPECT_EQ(s.attrAt(16 + i, 65), expected) << "row " << 16 + i;
        }
    }

    HeadlessPlatform platform;
    Ui p;
    uint8_t before[TextScreen::kBytes];
    FunctionKeySet keysBefore;
    std::vector<std::string> items = taxTableList();
};

TEST_F(PickerTest, TaxTableListGeometryAndEsc) {
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        for (int row : {13, 14, 15, 21, 22})
            EXPECT_TRUE(test::rowsEqual(taxRowFrame(row), rowText(s, row))) << "row " << row;
        expectTaxPage(s, 1, 1);
        const std::map<uint8_t, char> legend{{attr(7, 1), 'L'}, {attr(1, 7), 'R'}, {attr(0, 0), 's'}};
        EXPECT_EQ(attrRow(s, 22, legend, 2, 77), std::string(76, 's'));
        EXPECT_EQ(attrRow(s, 17, legend, 2, 79), "ss" + std::string(76, 'L'));
        // The keys of the picker: F1 and F10 only; F8 waits for a search.
        EXPECT_EQ(rowText(s, 24, 1, 7), "F1 Help");
        EXPECT_EQ(rowText(s, 24, 8, 14),
                  "\xB3"
                  "F2    ");
        EXPECT_EQ(rowText(s, 24, 56, 63),
                  "\xB3"
                  "F8     ");
    });
    int selection = 1;
    pickTaxTable(selection);
    EXPECT_EQ(last.exitKey, 27);
    EXPECT_EQ(last.text, items[0]);
    EXPECT_EQ(last.item, 1);
    EXPECT_EQ(selection, 1);
    expectRestored();
}

TEST_F(PickerTest, TaxTableListScrollsAndPages) {
    for (int i = 0; i < 4; ++i) platform.key(keys::kDown);
    platform.check([&](const TextScreen& s) { expectTaxPage(s, 1, 5); });
    platform.key(keys::kDown).check([&](const TextScreen& s) { expectTaxPage(s, 2, 6); });
    platform.key(keys::kPgDn).check([&](const TextScreen& s) { expectTaxPage(s, 7, 11); });
    platform.key(keys::kUp).key(keys::kUp).key(keys::kUp).key(keys::kUp).key(keys::kUp);
    platform.check([&](const TextScreen& s) { expectTaxPage(s, 6, 6); });
    platform.key(keys::kPgUp).check([&](const TextScreen& s) { expectTaxPage(s, 1, 1); });
    platform.key(keys::kUp).check([&](const TextScreen& s) { expectTaxPage(s, 1, 1); });
    platform.key(keys::kEnd).check([&](const TextScreen& s) { expectTaxPage(s, 236, 240); });
    platform.key(keys::kPgDn).check([&](const TextScreen& s) { expectTaxPage(s, 236, 240); });
    platform.key(keys::kDown).check([&](const TextScreen& s) { expectTaxPage(s, 236, 240); });
    platform.key(keys::kPgUp).check([&](const TextScreen& s) { expectTaxPage(s, 231, 235); });
    platform.key(keys::kHome).check([&](const TextScreen& s) { expectTaxPage(s, 1, 1); });
    platform.key(keys::kTab).key(keys::kRight).key(keys::kShiftTab).key(keys::kLeft).key(keys::kRight);
    platform.key(keys::kEnter);
    int selection = 1;
    pickTaxTable(selection);
    EXPECT_EQ(selection, 2);
    EXPECT_EQ(last.text, items[1]);
    EXPECT_EQ(last.item, 2);
    EXPECT_EQ(last.exitKey, 13);
    expectRestored();
}

TEST_F(PickerTest, FirstPlacementByTheSelection) {
    struct Case {
        int selection;
        int topItem;
    } cases[] = {{1, 1}, {5, 1}, {6, 6}, {235, 235}, {236, 236}, {238, 236}, {240, 236}, {0, 1}, {999, 236}};
    for (const Case& c : cases) {
        const int expected = std::clamp(c.selection, 1, 240);
        platform.key(keys::kEsc, [&](const TextScreen& s) { expectTaxPage(s, c.topItem, expected); });
        int selection = c.selection;
        pickTaxTable(selection);
        EXPECT_EQ(selection, expected);
    }
    // PgDn near the end never shows rows past the last item.
    platform.key(keys::kPgDn).check([&](const TextScreen& s) { expectTaxPage(s, 236, 239); });
    platform.key(keys::kF10);
    int selection = 234;
    pickTaxTable(selection);
    EXPECT_EQ(selection, 239);
    EXPECT_EQ(last.exitKey, 13);  // F10 chooses as ENTER does
    expectRestored();
}

TEST_F(PickerTest, TypeAheadSearchWithNextAndBackspace) {
    auto searchRow = [&](const std::string& text) {
        std::string row = over(taxRowFrame(21), 6, "\xAE" + std::string(70, ' ') + "\xAF");
        return text.empty() ? taxRowFrame(21) : over(row, 7, " SEARCH: " + text + "_");
    };
    platform.type("wi");
    platform.key('s', [&](const TextScreen& s) { EXPECT_TRUE(test::rowsEqual(searchRow("WI"), rowText(s, 21))); });
    platform.check([&](const TextScreen& s) {
        // "WIS" is no item's beginning; it begins the word WISCONSIN.
        EXPECT_TRUE(test::rowsEqual(searchRow("WIS"), rowText(s, 21)));
        expectTaxPage(s, 221, 221);
        EXPECT_EQ(rowText(s, 24, 56, 63),
                  "\xB3"
                  "F8 Next");
    });
    platform.key(keys::kF8).check([&](const TextScreen& s) { expectTaxPage(s, 222, 222); });
    platform.key('q').check([&](const TextScreen& s) {
        EXPECT_TRUE(test::rowsEqual(searchRow("WIS"), rowText(s, 21)));
        expectTaxPage(s, 222, 222);
    });
    platform.key(keys::kBackspace).check([&](const TextScreen& s) {
        EXPECT_TRUE(test::rowsEqual(searchRow("WI"), rowText(s, 21)));
        expectTaxPage(s, 222, 222);
    });
    // A further letter searches again from the current match, which still fits.
    platform.key('s').check([&](const TextScreen& s) { expectTaxPage(s, 222, 222); });
    platform.key(keys::kBackspace).key(keys::kBackspace).key(keys::kBackspace);
    platform.check([&](const TextScreen& s) {
        EXPECT_TRUE(test::rowsEqual(taxRowFrame(21), rowText(s, 21)));
        EXPECT_EQ(rowText(s, 24, 56, 63),
                  "\xB3"
                  "F8     ");
    });
    platform.key(keys::kF8);  // disabled again: beeps
    platform.key(keys::kBackspace).check([&](const TextScreen& s) {
        expectTaxPage(s, 221, 221);
    });  // no search text: up
    platform.key(keys::kEsc);
    const size_t tonesBefore = platform.tones.size();
    int selection = 1;
    pickTaxTable(selection);
    EXPECT_EQ(platform.tones.size() - tonesBefore, 2u);  // Q and the disabled F8
    EXPECT_EQ(last.exitKey, 27);
    EXPECT_EQ(last.text, items[220]);
    EXPECT_EQ(selection, 221);
    expectRestored();
}

TEST_F(PickerTest, NextWithoutAFurtherMatchKeepsTheMatch) {
    platform.type("wy");  // WY01..WY10, items 231 to 240
    for (int i = 0; i < 9; ++i) platform.key(keys::kF8);
    platform.key(keys::kF8).check([&](const TextScreen& s) { expectTaxPage(s, 236, 240); });  // no eleventh: beep
    platform.key('1').check([&](const TextScreen& s) { expectTaxPage(s, 236, 240); });        // WY1 still fits WY100192
    platform.key(keys::kEnter);
    const size_t tonesBefore = platform.tones.size();
    int selection = 1;
    pickTaxTable(selection);
    EXPECT_EQ(platform.tones.size() - tonesBefore, 1u);
    EXPECT_EQ(selection, 240);
}

TEST_F(PickerTest, MovementClearsTheSearchAndOtherKeysBeep) {
    platform.type("wis");
    platform.key(keys::kDown).check([&](const TextScreen& s) {
        EXPECT_TRUE(test::rowsEqual(taxRowFrame(21), rowText(s, 21)));
        expectTaxPage(s, 221, 222);
    });
    platform.key(keys::kIns).key('{').key(keys::kF2).key(keys::kCtrlC);
    platform.key(keys::kEnter);
    const size_t tonesBefore = platform.tones.size();
    int selection = 1;
    pickTaxTable(selection);
    EXPECT_EQ(platform.tones.size() - tonesBefore, 4u);
    EXPECT_EQ(selection, 222);
}

TEST_F(PickerTest, CompanyListOfThreeShrinksTheBox) {
    const std::vector<std::string> names = {"ACME PLUMBING", "BAKER & SONS", "CITY DINER"};
    platform.key(keys::kEnd, [&](const TextScreen& s) {
        // Box over columns 20 to 61, rows 6 to 12; shadow two columns left, one row down.
        auto row = [&](int r) { return backgroundRow(r); };
        std::string r6 = over(row(6), 20, "\xC9" + std::string(40, '\xCD') + "\xBB");
        std::string r7 = over(over(row(7), 18, "\xC9" + std::string(40, '\xCD') + "\xBB"), 20,
                              "\xBA" + std::string(40, ' ') + "\xBA");
        r7 = over(r7, 33, "CHOOSE A COMPANY");
        std::string inner = "\xBA" + std::string(40, ' ') + "\xBA";
        std::string shadowInner = "\xBA" + std::string(40, ' ') + "\xBA";
        std::string r8 = over(over(row(8), 18, shadowInner), 20, inner);
        std::string r9 = over(over(over(row(9), 18, shadowInner), 20, inner), 22, pad(names[0], 39));
        std::string r11 = over(over(over(row(11), 18, shadowInner), 20, inner), 22, pad(names[2], 39));
        std::string r12 = over(over(row(12), 18, shadowInner), 20, "\xC8" + std::string(40, '\xCD') + "\xBC");
        std::string r13 = over(row(13), 18, "\xC8" + std::string(40, '\xCD') + "\xBC");
        EXPECT_TRUE(test::rowsEqual(r6, rowText(s, 6)));
        EXPECT_TRUE(test::rowsEqual(r7, rowText(s, 7)));
        EXPECT_TRUE(test::rowsEqual(r8, rowText(s, 8)));
        EXPECT_TRUE(test::rowsEqual(r9, rowText(s, 9)));
        EXPECT_TRUE(test::rowsEqual(r11, rowText(s, 11)));
        EXPECT_TRUE(test::rowsEqual(r12, rowText(s, 12)));
        EXPECT_TRUE(test::rowsEqual(r13, rowText(s, 13)));
        EXPECT_TRUE(test::rowsEqual(backgroundRow(14), rowText(s, 14)));
        // Company colours: the prompt colours exchanged, reversed on the highlight.
        EXPECT_EQ(s.attrAt(9, 22), attr(0, 14));
        EXPECT_EQ(s.attrAt(10, 22), attr(14, 0));
    });
    platform.key(keys::kDown).key(keys::kF10);
    int selection = 2;
    pickCompany(names, selection);
    EXPECT_EQ(selection, 3);
    EXPECT_EQ(last.text, "CITY DINER");
    EXPECT_EQ(last.exitKey, 13);
    expectRestored();
}

TEST_F(PickerTest, CompanyListScrollsAndSearchesBeginningsOnly) {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'L'; ++c) names.push_back(std::string(1, c) + "-COMPANY " + std::string(1, c));
    names[1] = "ACME WISDOM";
    names[10] = "WISE OFFICE SUPPLY";
    auto itemRow = [&](const TextScreen& s, int row) { return rowText(s, row, 22, 60); };
    platform.check([&](const TextScreen& s) {
        EXPECT_EQ(itemRow(s, 9), pad(names[0], 39));
        EXPECT_EQ(itemRow(s, 18), pad(names[9], 39));
        EXPECT_EQ(s.charAt(18, 21), 0x19);
        EXPECT_EQ(s.charAt(9, 21), ' ');
        // Twelve companies: box rows 6 to 19, shadow rows 7 to 20.
        const std::string bottom = over(over(backgroundRow(19), 18, "\xBA" + std::string(40, ' ') + "\xBA"), 20,
                                        "\xC8" + std::string(40, '\xCD') + "\xBC");
        EXPECT_TRUE(test::rowsEqual(bottom, rowText(s, 19)));
    });
    platform.type("wis").check([&](const TextScreen& s) {
        // Only beginnings count: WISE, item 11, shown with the last page.
        EXPECT_EQ(itemRow(s, 9), pad(names[2], 39));
        EXPECT_EQ(itemRow(s, 17), pad(names[10], 39));
        EXPECT_EQ(s.attrAt(17, 22), attr(14, 0));
        EXPECT_EQ(s.charAt(9, 21), 0x18);
        EXPECT_EQ(s.charAt(18, 21), ' ');
        EXPECT_EQ(rowText(s, 19, 23, 36), " SEARCH: WIS_ ");
    });
    platform.key(keys::kBackspace).key(keys::kBackspace).key(keys::kBackspace).key(keys::kBackspace);
    platform.key(keys::kPgUp).check([&](const TextScreen& s) { EXPECT_EQ(s.attrAt(9, 22), attr(14, 0)); });
    platform.key(keys::kPgDn).check([&](const TextScreen& s) {
        EXPECT_EQ(itemRow(s, 9), pad(names[2], 39));
        EXPECT_EQ(s.attrAt(17, 22), attr(14, 0));
    });
    platform.key(keys::kEsc);
    int selection = 1;
    pickCompany(names, selection);
    EXPECT_EQ(selection, 11);
    EXPECT_EQ(last.text, names[10]);
    EXPECT_EQ(last.exitKey, 27);
    expectRestored();
}

TEST_F(PickerTest, EmptyListShowsTheMessageAndEndsAsEsc) {
    platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_NE(rowText(s, 12).find("There are no items to display."), std::string::npos);
    });
    int selection = 5;
    pickCompany({}, selection);
    EXPECT_EQ(last.exitKey, 27);
    EXPECT_EQ(selection, 5);
    EXPECT_EQ(last.text, "");
    expectRestored();
}

TEST_F(PickerTest, FooterStyleFourAndScrollMarks) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("CODE" + std::to_string(1000 + i) + " LONG DESCRIPTION");
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        // Style 4: columns 29 to 52, rows 5 to 20; the footer on row 19, items on rows 8 to 17.
        EXPECT_EQ(s.charAt(5, 29), 0xC9);
        EXPECT_EQ(s.charAt(20, 52), 0xBC);
        EXPECT_EQ(rowText(s, 6, 37, 44), "PICK ONE");
        EXPECT_EQ(rowText(s, 19, 38, 43), "F10=OK");
        EXPECT_EQ(rowText(s, 8, 31, 52), "CODE1001" + std::string(13, ' ') + "\xBA");
        EXPECT_EQ(rowText(s, 17, 31, 38), "CODE1010");
        EXPECT_EQ(s.charAt(17, 30), 0x19);
        EXPECT_EQ(s.charAt(8, 30), ' ');
    });
    pickFromList(p, names, 12,
                 {.style = PickerStyle::SmallCodes, .colours = {7, 1}, .title = "PICK ONE", .footer = "F10=OK"});
    expectRestored();
}

TEST_F(PickerTest, ItemsWiderThanTheBoxKeepTheFrame) {
    items = {std::string(75, 'X'), "SHORT"};
    platform.key(keys::kEsc, [&](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 16, 4, 79), "\xBA " + std::string(73, 'X') + "\xBA");
        EXPECT_EQ(s.charAt(17, 79), 0xBA);
    });
    int selection = 1;
    pickTaxTable(selection);
    expectRestored();
}

TEST_F(PickerTest, HelpOpensOverTheList) {
    test::TempDir dir;
    test::writeFile(dir.file("GENERAL.HLP"), std::string("%POPMENU\r\nUp and Down move the highlight.\r\n"));
    platform.key(keys::kF1);
    platform.key(keys::kEsc,
                 [](const TextScreen& s) { EXPECT_EQ(rowText(s, 15, 26, 56), "Up and Down move the highlight."); });
    platform.key(keys::kEsc, [&](const TextScreen& s) { expectTaxPage(s, 1, 1); });
    int selection = 1;
    pickTaxTable(selection);
    expectRestored();
}

}  // namespace
}  // namespace qlp
