// Whole sessions against company files in trouble: too large to rewrite,
// unreadable, or with the leftovers of an interrupted save beside them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "session/session_fixture.h"

namespace qlp {
namespace {

using test::Installation;

bool screenShows(const TextScreen& s, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (test::rowText(s, row).find(text) != std::string::npos) return true;
    return false;
}

using test::entriesOf;

// A company file that is too large is refused when the company is opened,
// with the reason a save would give; the run ends and nothing is written.
TEST(FileTrouble, ATaxFileTooLargeToRewriteIsRefusedWhenTheCompanyIsOpened) {
    Installation installation;
    const std::string path = installation.dir.file("CO1/PRTAX.DAT");
    const std::vector<uint8_t> head = test::readFile(path);
    const off_t huge = off_t{1} << 30;
    ASSERT_EQ(::truncate(path.c_str(), huge), 0);  // sparse: costs no disk
    HeadlessPlatform platform;
    platform.key(keys::kEnter);
    platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_TRUE(screenShows(s, "Payroll tax table file could not be read."));
        EXPECT_TRUE(screenShows(s, "The file is too large to be a company file.")) << test::rowText(s, 13);
    });
    const ProgramExit exit = installation.run(platform);
    EXPECT_EQ(exit.status, kExitError);
    EXPECT_EQ(platform.pendingKeys(), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(huge));
    std::vector<uint8_t> start(head.size());
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::read(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ::close(fd);
    EXPECT_EQ(start, head);
    EXPECT_EQ(entriesOf(installation.dir.file("CO1")), std::vector<std::string>{"PRTAX.DAT"});
}

// A folder or a pipe named PRTAX.DAT is told as what it is (not as a
// company without employee cards); the run ends, nothing opened or made.
TEST(FileTrouble, AFolderOrPipeAsTheTaxFileIsToldAsSuch) {
    struct Case {
        const char* name;
        bool folder;
        const char* reason;
    };
    for (const Case c : {Case{"folder", true, "CO1\\PRTAX.DAT is a folder, not a file."},
                         Case{"fifo", false, "CO1\\PRTAX.DAT is a pipe or a device, not a file."}}) {
        Installation installation;
        const std::string path = installation.dir.file("CO1/PRTAX.DAT");
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(c.folder ? ::mkdir(path.c_str(), 0755) : ::mkfifo(path.c_str(), 0644), 0);
        HeadlessPlatform platform;
        platform.key(keys::kEnter);
        platform.key(keys::kEnter, [&](const TextScreen& s) {
            EXPECT_TRUE(screenShows(s, "Payroll tax table file could not be read.")) << c.name;
            EXPECT_TRUE(screenShows(s, c.reason)) << c.name << ": " << test::rowText(s, 13);
        });
        const ProgramExit exit = installation.run(platform);
        EXPECT_EQ(exit.status, kExitError) << c.name;
        EXPECT_EQ(platform.pendingKeys(), 0u) << c.name;
        EXPECT_EQ(entriesOf(installation.dir.file("CO1")), std::vector<std::string>{"PRTAX.DAT"}) << c.name;
    }
}

// A file that has grown too large while the session ran (another station
// wrote it) is refused by the save, and the session stays.
TEST(FileTrouble, ATaxFileTooLargeToRewriteIsRefusedAndTheSessionStays) {
    Installation installation;
    const std::string path = installation.dir.file("CO1/PRTAX.DAT");
    const std::vector<uint8_t> head = test::readFile(path);
    const off_t huge = off_t{1} << 30;
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    platform.type("WI04").key(keys::kEnter);
    platform.key(keys::kF10, [&](const TextScreen&) {
        ASSERT_EQ(::truncate(path.c_str(), huge), 0);  // sparse: costs no disk
    });
    platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_TRUE(screenShows(s, "Tax tables NOT saved: the file is too large to be a company file."))
            << test::rowText(s, 12);
        EXPECT_TRUE(screenShows(s, "PRTAX.DAT is unchanged (error 90)."));
    });
    // Back in the session; leaving asks, Enter leaves without saving.
    platform.key(keys::kEsc).key(keys::kEnter);
    const ProgramExit exit = installation.run(platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(huge));
    std::vector<uint8_t> start(head.size());
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::read(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ::close(fd);
    EXPECT_EQ(start, head);
    EXPECT_EQ(entriesOf(installation.dir.file("CO1")), std::vector<std::string>{"PRTAX.DAT"});
}

TEST(FileTrouble, AnUnreadableTaxFileIsNotCalledMissing) {
    Installation installation;
    const std::vector<uint8_t> before = installation.companyFileBytes(1);
    HeadlessPlatform platform;
    // The company's file is there; its open for reading fails (the version
    // check opens and reads it first).
    platform.key(keys::kEnter, [&](const TextScreen&) { platform.files().failOperation(3, dos::kPathFileAccess); });
    platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_TRUE(screenShows(s, "Payroll tax table file could not be read."));
        EXPECT_TRUE(screenShows(s, "Error 75 opening file CO1\\PRTAX.DAT."));
        EXPECT_FALSE(screenShows(s, "not found"));
    });
    installation.run(platform);
    EXPECT_EQ(installation.companyFileBytes(1), before);
}

TEST(FileTrouble, ASaveClearsWhatAnInterruptedSaveLeftBehind) {
    Installation installation;
    for (const char* name : {"CO1/PRTAX.DAT.new000017", "CO1/PRTAX.DAT.new123456"})
        test::writeFile(installation.dir.file(name), "torn");
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    platform.type("WI04").key(keys::kEnter);
    platform.key(keys::kF10).key(keys::kEnter);
    installation.run(platform);
    EXPECT_EQ(entriesOf(installation.dir.file("CO1")), std::vector<std::string>{"PRTAX.DAT"});
    EXPECT_EQ(installation.readCompany(1).slots[3].name.substr(0, 4), "WI04");
}

}  // namespace
}  // namespace qlp
