#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/working_date.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "report/output_destinations.h"
#include "screen/console.h"
#include "test_support.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using Rig = test::ProgramRig;

TEST(MessageBox, NoticeShowsLinesAndHintAndLeavesNoTrace) {
    Rig rig;
    setFkey(rig.p.keyboard, FunctionKey::F1, true, "Help");
    setFkey(rig.p.keyboard, FunctionKey::F10, true, "Save");
    const auto before = rig.snapshot();
    const auto keysBefore = rig.p.keyboard.fkeys;
    bool checked = false;
    rig.platform.key(keys::kF10).key('x').key(keys::kEsc, [&](const TextScreen& s) {
        checked = true;
        // 10 characters start at column 35; 60 characters at column 10, in a
        // box one column wider on each side.
        EXPECT_EQ(test::rowText(s, 12, 35, 44), "Bad browse");
        EXPECT_EQ(test::rowText(s, 13, 10, 69), std::string(60, '6'));
        EXPECT_EQ(test::rowText(s, 15, 34, 46), "\xAE Press ESC \xAF");
        EXPECT_EQ(s.attrAt(12, 35), test::attr(7, 4));  // notice colours
        EXPECT_EQ(s.attrAt(16, 8), test::attr(0, 0));   // shadow
        // Every function key is disabled while the box is up.
        EXPECT_EQ(test::rowText(s, 24, 1, 8), "F1     \xB3");
    });
    const int key = messageBox(rig.p, "Bad browse", std::string(60, '6'), kNoticeMode);
    EXPECT_TRUE(checked);
    EXPECT_EQ(key, keys::kEsc);
    EXPECT_EQ(rig.snapshot(), before);
    EXPECT_EQ(rig.p.keyboard.fkeys.enabled, keysBefore.enabled);
    EXPECT_EQ(rig.p.console.currentColours, (ColourPair{1, 7}));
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
    EXPECT_EQ(messageBox(rig.p, "Changes made during this session will be cancelled.", "", kQuestionMode), keys::kF10);
}

TEST(MessageBox, ClosingKeysAndEmptySecondLine) {
    for (int key : {int(keys::kSpace), int(keys::kEnter), int('!'), int(keys::kEsc)}) {
        Rig rig;
        rig.platform.key(key,
                         [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 13, 11, 69), std::string(59, ' ')); });
        EXPECT_EQ(messageBox(rig.p, "Payroll tax table file corrupted.", "", kNoticeMode), key);
    }
}

TEST(MessageBox, NegativeModeHasNoHintLine) {
    Rig rig;
    rig.platform.key(keys::kEnter,
                     [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 15, 11, 69), std::string(59, '\xCD')); });
    messageBox(rig.p, "Print cancel was selected.", "Press ESC to cancel printing.  ENTER = Continue.",
               BoxKind::QuestionWithoutHint);
}

// The longest of a set of texts.
std::string longest(const std::vector<std::string>& texts) {
    return *std::max_element(texts.begin(), texts.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

// Every text that reaches a message box, in its longest form, fits inside
// the box's borders. Texts composed by the program's own routines are taken
// from them over every error number; an error number in a text is given
// three digits; file names are as long as they can be (a data path of 21
// characters, an output file name of 13).
TEST(MessageBox, EveryMessageFitsItsBox) {
    std::vector<std::string> reasons, openErrors, printerErrors;
    const std::string dataPathFile = std::string("F:\\QLBPLUS\\CO\\ACME01\\") + "PRTAX.DAT";
    const std::string outputFile = "PAYROLL1.PRNX";  // the extension rule reads ".PRN" only
    for (int error = 0; error <= 999; ++error) {
        for (bool refused : {false, true}) reasons.push_back(writeFailureReason(error, refused));
        for (const std::string& name : {dataPathFile, std::string("CONTROL.DAT"), outputFile})
            openErrors.push_back(sharedFileErrorText(error, name));
        printerErrors.push_back(printerErrorText(error));
    }
    const std::string reason = longest(reasons);
    const std::string openError = longest(openErrors);
    const std::string printerError = longest(printerErrors);
    const std::string date = dateText(991231);
    const struct {
        std::string line1;
        std::string line2;
        BoxKind mode;
    } messages[] = {
        // The session and its save.
        {"Tax tables NOT saved: " + reason + ".", "PRTAX.DAT is unchanged (error 999).  Try the save again?",
         kQuestionMode},
        {"Tax table changes have been recorded in Quillbook", "Plus Payroll.  Press any key to return to DOS.",
         kNoticeMode},
        {"Changes made during this session will be cancelled.",
         "Press ENTER to return to DOS, ESC to continue program.", kQuestionMode},
        {"Tax tables cannot have blank tables in between", "used tables.  Please use the next available table.",
         kNoticeMode},
        {"Press ENTER to delete highlighted table.", "Press ESC to cancel.", kQuestionMode},
        {"Changing an existing table will not automatically", "change any employee cards using that table.",
         kQuestionMode},
        {"The tax table name entered does not exist.", "Please select a table from the list.", kNoticeMode},
        // Opening the company and its files.
        {"There must be at least one employee card set up for", "this company before transfering your tax tables.",
         kNoticeMode},
        {"Payroll tax table file not found.", "", kNoticeMode},
        {"Payroll tax table file corrupted.", "", kNoticeMode},
        {"Payroll tax table file could not be read.", openError, kNoticeMode},
        {"Payroll tax table file could not be read.", "The file is too large to be a company file.", kNoticeMode},
        {openError, "", kQuestionMode},
        {"Error 999 reading file CONTROL.DAT.", "", kQuestionMode},
        // The working date.
        {"Working date NOT saved: COMMON.DAT is too large to be a common control file.",
         "The working date is unchanged.", kNoticeMode},
        {"Working date NOT saved: COMMON.DAT could not be read (error 999).", "The working date is unchanged.",
         kNoticeMode},
        {"Working date NOT saved: " + reason + ".", "Error 999.  COMMON.DAT is unchanged.", kNoticeMode},
        {"Please enter a date between " + date + " and " + date + ".", "To change periods, go back to menu.",
         kNoticeMode},
        // Printing.
        {"No tables selected, please try a different range", "", kNoticeMode},
        {"'TO' table name must be greater than 'FROM' table name.", "", kNoticeMode},
        {"Output filename not specified.", "Press ESC to return to selection screen.", kNoticeMode},
        {"Output filename extension must be '.PRN' .", "", kNoticeMode},
        {"File " + outputFile + "X already exists.", "Press ENTER to overwrite the file.", kQuestionMode},
        {"*ERROR* Path Not Found - " + outputFile, "Press ENTER to correct filename.", kQuestionMode},
        {openError, "Please correct the problem and press ENTER.", kQuestionMode},
        {printerError, "Please correct the problem and press ENTER.", kQuestionMode},
        {printerError, "The report may not have been printed in full.", kNoticeMode},
        {"Print cancel was selected.", "Press ESC to cancel printing.  ENTER = Continue.",
         BoxKind::QuestionWithoutHint},
        {"Printer number 2 not set up.", "Using default of LPT1:", kNoticeMode},
        {"Please insert a sheet into your printer", "and hit enter to continue.  Press ESC to Cancel.", kQuestionMode},
        {"There is insufficient disk space for output file.", "Please exit the program and make more room.",
         kNoticeMode},
        // The viewer and the lists.
        {"Bad browse file", "", kNoticeMode},
        {"There are no items to display.", "", kNoticeMode},
    };
    for (const auto& m : messages) {
        Rig rig;
        rig.platform.key(keys::kEsc, [&](const TextScreen& s) {
            const std::string top = test::rowText(s, 10);
            const size_t left = top.find('\xC9');
            const size_t right = top.find('\xBB');
            ASSERT_NE(left, std::string::npos) << m.line1;
            ASSERT_NE(right, std::string::npos) << m.line1;
            const int l = static_cast<int>(left) + 1;
            const int r = static_cast<int>(right) + 1;
            for (int row = 11; row <= 14; ++row) {
                EXPECT_EQ(s.charAt(row, l), 0xBA) << "left border, row " << row << ": " << m.line1 << " / " << m.line2;
                EXPECT_EQ(s.charAt(row, r), 0xBA) << "right border, row " << row << ": " << m.line1 << " / " << m.line2;
            }
            EXPECT_EQ(s.charAt(15, l), 0xC8) << m.line1;
            EXPECT_EQ(s.charAt(15, r), 0xBC) << m.line1;
            EXPECT_NE(test::rowText(s, 12, l + 1, r - 1).find(m.line1), std::string::npos) << m.line1;
            EXPECT_NE(test::rowText(s, 13, l + 1, r - 1).find(m.line2), std::string::npos) << m.line2;
        });
        messageBox(rig.p, m.line1, m.line2, m.mode);
        EXPECT_EQ(rig.platform.pendingKeys(), 0u);
    }
}

// A box widened to the screen's edge keeps its shadow where the screen has
// room for it, and leaves the screen as it was.
TEST(MessageBox, WidestBoxAtTheScreenEdge) {
    Rig rig;
    const auto before = rig.snapshot();
    const std::string line(77, 'w');
    rig.platform.key(keys::kEsc, [&](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 10, 1, 1), "\xC9");
        EXPECT_EQ(test::rowText(s, 10, 79, 79), "\xBB");
        EXPECT_EQ(test::rowText(s, 12, 2, 78), line);
        EXPECT_EQ(s.attrAt(16, 1), test::attr(0, 0));
        EXPECT_EQ(s.attrAt(16, 77), test::attr(0, 0));
        EXPECT_NE(s.attrAt(16, 78), test::attr(0, 0));
        EXPECT_NE(s.attrAt(11, 80), test::attr(0, 0));
    });
    messageBox(rig.p, line, "", kNoticeMode);
    EXPECT_EQ(rig.snapshot(), before);
}

TEST(TitleLine, CompanyAndDateCentredBetweenBars) {
    Rig rig;
    rig.p.settings.companyName = "Harbor Lane Bakery            ";
    rig.p.settings.workingDate = 920615;
    showTitleLine(rig.p);
    EXPECT_ROW(rig.p.screen(), 1,
               " Quillbook Plus Payroll \xBA      Harbor Lane Bakery      \xBA        06/15/92        ");
    EXPECT_EQ(rig.p.screen().attrAt(1, 1), test::attr(0, 3));
    EXPECT_EQ(rig.p.screen().cursorRow(), 2);
}

}  // namespace
}  // namespace qlp
