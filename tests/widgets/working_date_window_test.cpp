#include "widgets/working_date_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/common_control_file.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "test_support.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

// Period 3 runs through March 1992 and is current; the working date is
// March 10.
struct DateRig : test::ProgramRig {
    test::TempDir dir;
    std::vector<uint8_t> common;

    explicit DateRig(bool extended) {
        Settings& s = p.settings;
        for (int period = 0; period <= 12; ++period) {
            s.periodStart[period] = 920101 + 100 * (period - 1);
            s.periodEnd[period] = 920131 + 100 * (period - 1);
        }
        s.periodStart[0] = 911201;
        s.periodEnd[0] = 911231;
        s.lastPeriod = 12;
        s.currentPeriod = 3;
        s.workingDate = 920310;
        s.extendedLayout = extended;
        common = extended ? encodeExtendedCommonFile(s) : test::plainCommonRecord("Harbor Lane Bakery", "CO1\\");
        // The package's own bytes around the date must survive.
        common[149] = 0xA5;
        common[154] = 0x5A;
        common.back() = 0x77;
        test::writeFile(dir.file("COMMON.DAT"), common);
    }
    std::vector<uint8_t> commonNow() const { return test::readFile(dir.file("COMMON.DAT")); }
    std::vector<uint8_t> commonWithDate(int32_t date) const {
        std::vector<uint8_t> bytes = common;
        test::putInt32(bytes, kWorkingDateOffset, date);
        return bytes;
    }
    void run() { setWorkingDate(p, "PTTS", writeWorkingDate); }
};

TEST(WorkingDateWindow, AcceptedDateIsWrittenAtByte150OfEitherLayout) {
    for (bool extended : {false, true}) {
        DateRig rig(extended);
        setFkey(rig.p.keyboard, FunctionKey::F6, true, "Tble");
        const auto before = rig.snapshot();
        const auto keysBefore = rig.p.keyboard.fkeys;
        rig.platform.check([](const TextScreen& s) {
            EXPECT_EQ(test::rowText(s, 9, 33, 48), "SET WORKING DATE");
            EXPECT_EQ(test::rowText(s, 11, 22, 48), "WORKING DATE:      03/10/92");
            EXPECT_EQ(test::rowText(s, 13, 22, 59), "CURRENT PERIOD:    03/01/92 - 03/31/92");
            EXPECT_EQ(test::rowText(s, 15, 22, 53), "SOFTWARE VERSION:  PTTS 2.06H.02");
            EXPECT_ROW(s, 23, "Enter a date in the current period. Change periods from any menu. ESC = Cancel. ");
            EXPECT_EQ(s.attrAt(9, 33), test::attr(0, 14));           // the prompt colours exchanged
            EXPECT_EQ(s.attrAt(18, 19), test::attr(0, 0));           // the shadow
            EXPECT_EQ(test::rowText(s, 24, 41, 48), "F6     \xB3");  // only F1 and F10 remain
            EXPECT_EQ(test::rowText(s, 24, 73, 80), "F10 Save");
        });
        rig.platform.type("031592").key(keys::kEnter);
        rig.run();
        EXPECT_EQ(rig.p.settings.workingDate, 920315);
        EXPECT_EQ(rig.commonNow(), rig.commonWithDate(920315)) << (extended ? "extended" : "plain");
        EXPECT_EQ(rig.p.settings.currentPeriod, 3);
        EXPECT_EQ(rig.snapshot(), before);
        EXPECT_EQ(rig.p.keyboard.fkeys.enabled, keysBefore.enabled);
        EXPECT_EQ(rig.p.keyboard.fkeys.labels, keysBefore.labels);
        EXPECT_EQ(rig.p.console.currentColours, (ColourPair{1, 7}));
    }
}

TEST(WorkingDateWindow, FourDigitsTakeTheWorkingYearAndF10Saves) {
    DateRig rig(false);
    rig.platform.type("0331").key(keys::kF10);
    rig.run();
    EXPECT_EQ(rig.p.settings.workingDate, 920331);
    EXPECT_EQ(rig.commonNow(), rig.commonWithDate(920331));
}

TEST(WorkingDateWindow, DateOfAnotherPeriodIsRefusedAndTheWindowStays) {
    DateRig rig(true);
    rig.platform.type("041592").key(keys::kEnter);
    rig.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 12, 15, 64), "Please enter a date between 03/01/92 and 03/31/92.");
        EXPECT_EQ(test::rowText(s, 13, 22, 56), "To change periods, go back to menu.");
    });
    // Back in the window with the old date, which the next entry replaces.
    rig.platform.check([](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 11, 41, 48), "03/10/92"); });
    rig.platform.type("030192").key(keys::kEnter);
    rig.run();
    EXPECT_EQ(rig.p.settings.workingDate, 920301);
    EXPECT_EQ(rig.commonNow(), rig.commonWithDate(920301));
}

TEST(WorkingDateWindow, EscapeChangesNothing) {
    DateRig rig(false);
    // The first Esc takes back what was typed, the second leaves.
    rig.platform.type("0320").key(keys::kEsc).key(keys::kEsc);
    rig.run();
    EXPECT_EQ(rig.p.settings.workingDate, 920310);
    EXPECT_EQ(rig.commonNow(), rig.common);
}

TEST(WorkingDateWindow, FailedWriteIsReportedAndLeavesTheFile) {
    DateRig rig(true);
    // The open and the read of COMMON.DAT and the new file pass; its
    // first write finds the disk full.
    rig.p.files().failOperation(4, dos::kDiskFull);
    rig.platform.type("031592").key(keys::kEnter);
    rig.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_NE(test::rowText(s, 12).find("Working date NOT saved: the disk is full."), std::string::npos);
        EXPECT_NE(test::rowText(s, 13).find("Error 61.  COMMON.DAT is unchanged."), std::string::npos);
    });
    rig.platform.key(keys::kEsc);
    rig.run();
    EXPECT_EQ(rig.p.settings.workingDate, 920310);
    EXPECT_EQ(rig.commonNow(), rig.common);

    // A file that is now too short to hold the date is not written either.
    test::writeFile(rig.dir.file("COMMON.DAT"), std::vector<uint8_t>(100, 0x20));
    rig.platform.type("031592").key(keys::kEnter);
    rig.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_NE(test::rowText(s, 12).find("Working date NOT saved: COMMON.DAT is too short."), std::string::npos);
    });
    rig.platform.key(keys::kEsc);
    rig.run();
    EXPECT_EQ(rig.commonNow(), std::vector<uint8_t>(100, 0x20));
}

}  // namespace
}  // namespace qlp
