#include "files/shared_file.h"
#include "widgets/file_notices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/program_exit.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

struct Rig : test::ProgramRig {
    test::TempDir dir;
    std::string readOpen(int number, size_t count) {
        std::string text(count, '\0');
        size_t got = 0;
        EXPECT_EQ(p.openFiles[number]->read(text.data(), count, got), 0);
        text.resize(got);
        return text;
    }
};

bool screenShows(const TextScreen& s, const std::string& text) {
    for (int row = 1; row <= TextScreen::kRows; ++row)
        if (s.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(SharedFileOpen, NetworkBinaryAppendsDatToANameEndingInADot) {
    Rig rig;
    test::writeFile(rig.dir.file("COMMON.DAT"), std::string("dat file"));
    test::writeFile(rig.dir.file("COMMON."), std::string("dot file"));
    for (const char* mode : {"NETWORK BINARY", "NETWORK RETRY BINARY"}) {
        ASSERT_EQ(openSharedFile(rig.p, "COMMON.", -1, mode, 0), 0) << mode;
        EXPECT_EQ(rig.readOpen(1, 8), "dat file") << mode;
    }
    for (const char* mode : {"BINARY", "NETWORK INPUT", "NETWORK RANDOM"}) {
        ASSERT_EQ(openSharedFile(rig.p, "COMMON.", 1, mode, 8), 0) << mode;
        EXPECT_EQ(rig.readOpen(1, 8), "dot file") << mode;
    }
    EXPECT_EQ(sharedFileNameFor("COMMON.DAT", "NETWORK BINARY"), "COMMON.DAT");
    EXPECT_EQ(sharedFileNameFor("", "NETWORK BINARY"), "");
}

TEST(SharedFileOpen, ModeTextsChooseTheKindExactly) {
    struct Case {
        const char* mode;
        SharedFileKind kind;
    } cases[] = {
        {"BINARY", SharedFileKind::Binary},
        {"NETWORK BINARY", SharedFileKind::Binary},
        {"NETWORK RETRY BINARY", SharedFileKind::Binary},
        {"INPUT", SharedFileKind::Input},
        {"NETWORK INPUT", SharedFileKind::Input},
        {"NETWORK RETRY INPUT", SharedFileKind::Input},
        {"OUTPUT", SharedFileKind::Output},
        {"NETWORK OUTPUT", SharedFileKind::Output},
        {"NETWORK RETRY OUTPUT", SharedFileKind::Output},
        {"NETWORK RANDOM", SharedFileKind::Random},
        {"NETWORK RETRY RANDOM", SharedFileKind::Random},
        {"COM", SharedFileKind::Random},
        {"", SharedFileKind::Random},
        {"binary", SharedFileKind::Random},
        {"NETWORK  BINARY", SharedFileKind::Random},
    };
    for (const Case& c : cases) EXPECT_EQ(sharedFileKindOf(c.mode), c.kind) << "'" << c.mode << "'";
}

TEST(SharedFileOpen, UnknownModeIsRandomAccessWithTheRecordLength) {
    Rig rig;
    test::writeFile(rig.dir.file("PORT.DAT"), std::string("0123456789abcdefghijKLMNO"));
    ASSERT_EQ(openSharedFile(rig.p, "PORT.DAT", 2, "COM", 10), 0);
    EXPECT_EQ(rig.p.recordLength[2], 10);
    std::vector<uint8_t> record;
    EXPECT_EQ(readRecord(rig.p, 2, 2, record), 0);
    EXPECT_EQ(std::string(record.begin(), record.end()), "abcdefghij");
    // The last record is only half there: what exists, then zeros.
    EXPECT_EQ(readRecord(rig.p, 2, 3, record), dos::kInputPastEnd);
    EXPECT_EQ(std::string(record.begin(), record.end()), std::string("KLMNO") + std::string(5, '\0'));
    EXPECT_EQ(readRecord(rig.p, 2, 4, record), dos::kInputPastEnd);
    EXPECT_EQ(record, std::vector<uint8_t>(10, 0));
    EXPECT_NE(readRecord(rig.p, 2, 0, record), 0);

    // Record length 0 is BASIC's default of 128.
    ASSERT_EQ(openSharedFile(rig.p, "PORT.DAT", 2, "", 0), 0);
    EXPECT_EQ(rig.p.recordLength[2], 128);

    // Sequential and binary files have no records.
    ASSERT_EQ(openSharedFile(rig.p, "PORT.DAT", 2, "INPUT", 10), 0);
    EXPECT_EQ(rig.p.recordLength[2], 0);
    EXPECT_EQ(readRecord(rig.p, 2, 1, record), dos::kBadFileNumber);
    EXPECT_EQ(readRecord(rig.p, 3, 1, record), dos::kBadFileNumber);  // nothing open there
}

TEST(SharedFileOpen, OutputEmptiesTheFileAndBinaryKeepsIt) {
    Rig rig;
    test::writeFile(rig.dir.file("KEEP.DAT"), std::string("old bytes"));
    test::writeFile(rig.dir.file("REPORT.PRN"), std::string("old report"));
    ASSERT_EQ(openSharedFile(rig.p, "KEEP.DAT", 1, "BINARY", 0), 0);
    ASSERT_EQ(openSharedFile(rig.p, "REPORT.PRN", 2, "OUTPUT", 0), 0);
    ASSERT_EQ(rig.p.openFiles[2]->write("new", 3), 0);
    rig.p.closeAllFiles();
    EXPECT_EQ(test::readFile(rig.dir.file("KEEP.DAT")).size(), 9u);
    EXPECT_EQ(test::readFile(rig.dir.file("REPORT.PRN")), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST(SharedFileOpen, SilentOpenOfAMissingFileReturns53AndShowsNothing) {
    Rig rig;
    const auto before = rig.snapshot();
    EXPECT_EQ(openSharedFile(rig.p, "REPORT.TXT", -2, "INPUT", 0), dos::kFileNotFound);
    EXPECT_EQ(openSharedFile(rig.p, "CONTROL.DAT", -2, "", 52), dos::kFileNotFound);
    EXPECT_EQ(rig.snapshot(), before);
    EXPECT_TRUE(rig.platform.tones.empty());
    EXPECT_FALSE(rig.p.openFiles[2]);
    // Neither open made the file.
    EXPECT_FALSE(test::pathExists(rig.dir.file("REPORT.TXT")));
    EXPECT_FALSE(test::pathExists(rig.dir.file("CONTROL.DAT")));
}

TEST(SharedFileOpen, SilentDiskErrorsComeBackNegated) {
    Rig rig;
    test::writeFile(rig.dir.file("A.DAT"), std::string("x"));
    struct Case {
        int injected;
        int status;
    } cases[] = {
        {dos::kWriteProtected, -70}, {dos::kDriveNotReady, -71}, {dos::kPathFileAccess, 75}, {dos::kDiskFull, 61}};
    const auto before = rig.snapshot();
    for (const Case& c : cases) {
        rig.p.files().failOperation(1, c.injected);
        EXPECT_EQ(openSharedFile(rig.p, "A.DAT", -1, "BINARY", 0), c.status) << c.injected;
        EXPECT_FALSE(rig.p.openFiles[1]);
    }
    EXPECT_EQ(rig.snapshot(), before);
}

TEST(SharedFileOpen, ErrorTextsByClass) {
    EXPECT_EQ(sharedFileErrorText(53, "CO1\\PRTAX.DAT"), "*ERROR* File Not Found - CO1\\PRTAX.DAT");
    EXPECT_EQ(sharedFileErrorText(-70, "A:\\COMMON.DAT"), "Disk in drive A is write protected.");
    // The "drive" is simply the first character of the name.
    EXPECT_EQ(sharedFileErrorText(-71, "COMMON.DAT"), "Please insert data disk in drive C and close door.");
    EXPECT_EQ(sharedFileErrorText(75, "REPORT.PRN"), "Error 75 opening file REPORT.PRN.");
    EXPECT_EQ(sharedFileErrorText(71, ""), "Please insert data disk in drive  and close door.");
}

TEST(SharedFileOpen, WriteProtectedDiskRetriesOnEnterUntilTheOpenSucceeds) {
    Rig rig;
    test::writeFile(rig.dir.file("ACCOUNTS.DAT"), std::string("accounts"));
    rig.p.files().failOperation(1, dos::kWriteProtected);
    const auto before = rig.snapshot();
    int boxes = 0;
    auto expectBox = [&](const TextScreen& s) {
        ++boxes;
        EXPECT_TRUE(screenShows(s, "Disk in drive A is write protected.")) << s.dump();
        EXPECT_TRUE(screenShows(s, "Press ENTER to continue, ESC to cancel")) << s.dump();
        // The second attempt fails as well (a second fault armed while the box is up).
        if (boxes == 1) rig.p.files().failOperation(1, dos::kWriteProtected);
    };
    rig.platform.key(keys::kEnter, expectBox).key(keys::kEnter, expectBox);
    EXPECT_EQ(openSharedFile(rig.p, "ACCOUNTS.DAT", 1, "BINARY", 0), 0);
    EXPECT_EQ(boxes, 2);
    ASSERT_TRUE(rig.p.openFiles[1]);
    EXPECT_EQ(rig.readOpen(1, 8), "accounts");
    EXPECT_EQ(rig.snapshot(), before);  // the box left no trace
}

TEST(SharedFileOpen, NotFoundAndOtherErrorsReturnAfterTheMessage) {
    Rig rig;
    ::mkdir(rig.dir.file("REPORTS.PRN").c_str(), 0755);  // a directory cannot be opened as a file
    bool shownMissing = false, shownOther = false;
    rig.platform.key(keys::kEnter, [&](const TextScreen& s) {
        shownMissing = screenShows(s, "*ERROR* File Not Found - MISSING.DAT");
    });
    rig.platform.key(' ',
                     [&](const TextScreen& s) { shownOther = screenShows(s, "Error 75 opening file REPORTS.PRN."); });
    EXPECT_EQ(openSharedFile(rig.p, "MISSING.DAT", 2, "INPUT", 0), dos::kFileNotFound);
    EXPECT_EQ(openSharedFile(rig.p, "REPORTS.PRN", 2, "OUTPUT", 0), dos::kPathFileAccess);
    EXPECT_TRUE(shownMissing);
    EXPECT_TRUE(shownOther);
    EXPECT_EQ(rig.platform.pendingKeys(), 0u);
}

TEST(SharedFileOpen, EscEndsTheProgramOnAClearedScreenWithAllFilesClosed) {
    Rig rig;
    test::writeFile(rig.dir.file("OTHER.DAT"), std::string("x"));
    ASSERT_EQ(openSharedFile(rig.p, "OTHER.DAT", 1, "BINARY", 0), 0);
    rig.p.files().failOperation(1, dos::kDriveNotReady);
    rig.platform.key(keys::kEsc);
    try {
        openSharedFile(rig.p, "B:\\DATA.DAT", 2, "NETWORK BINARY", 0);
        FAIL() << "the open returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.lines, (std::vector<std::string>{"Please insert data disk in drive B and close door.", "",
                                                        "cancelled by user."}));
        EXPECT_NE(exit.status, 0);
    }
    for (const auto& file : rig.p.openFiles) EXPECT_FALSE(file);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(test::rowText(rig.p.screen(), row), std::string(80, ' ')) << row;
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(rig.p.screen().attrAt(row, col), test::attr(7, 0));
    }
}

TEST(SharedFileOpen, BadFileNumbersAreRefused) {
    Rig rig;
    test::writeFile(rig.dir.file("A.DAT"), std::string("x"));
    EXPECT_EQ(openSharedFile(rig.p, "A.DAT", 0, "BINARY", 0), dos::kBadFileNumber);
    EXPECT_EQ(openSharedFile(rig.p, "A.DAT", -9, "BINARY", 0), dos::kBadFileNumber);
}

}  // namespace
}  // namespace qlp
