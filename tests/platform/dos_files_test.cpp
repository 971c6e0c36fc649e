#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::bytesOf;
using test::entriesOf;

TEST(DosNames, MatchedWithoutRegardToCase) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("qlb/Co1"));
    test::writeFile(dir.file("qlb/Co1/prtax.dat"), "x");
    DosFileSystem files;
    EXPECT_EQ(files.hostPath("QLB\\CO1\\PRTAX.DAT"), "qlb/Co1/prtax.dat");
    EXPECT_EQ(files.hostPath("qlb/co1/Prtax.Dat"), "qlb/Co1/prtax.dat");
    EXPECT_TRUE(files.exists("QLB\\CO1\\PRTAX.DAT"));
    // A name that does not exist keeps its spelling; the directories above
    // it are still matched.
    EXPECT_EQ(files.hostPath("QLB\\CO1\\NEW.DAT"), "qlb/Co1/NEW.DAT");
    EXPECT_EQ(files.hostPath("QLB\\CO2\\NEW.DAT"), "qlb/CO2/NEW.DAT");
    EXPECT_EQ(files.hostPath(".\\QLB\\\\CO1\\"), "qlb/Co1");
}

TEST(DosNames, ExactSpellingWins) {
    test::TempDir dir;
    test::writeFile(dir.file("a.dat"), "lower");
    test::writeFile(dir.file("A.DAT"), "upper");
    DosFileSystem files;
    EXPECT_EQ(files.hostPath("A.DAT"), "A.DAT");
    EXPECT_EQ(files.hostPath("a.dat"), "a.dat");
}

TEST(DosNames, DriveLetters) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("disk/qlb/co1"));
    std::filesystem::create_directories(dir.file("co1"));
    DosFileSystem files;
    files.mapDrive('c', dir.file("disk") + "/");
    EXPECT_EQ(files.hostPath("C:\\QLB\\CO1\\PRTAX.DAT"), dir.file("disk/qlb/co1/PRTAX.DAT"));
    EXPECT_EQ(files.hostPath("c:QLB\\CO1"), dir.file("disk/qlb/co1"));
    EXPECT_EQ(files.hostPath("C:\\"), dir.file("disk"));
    // An unmapped drive stands for the current directory.
    EXPECT_EQ(files.hostPath("D:\\CO1\\PRTAX.DAT"), "co1/PRTAX.DAT");
    EXPECT_EQ(files.hostPath("CO1\\PRTAX.DAT"), "co1/PRTAX.DAT");
}

TEST(DosNames, NewFilesAreCreatedWithTheNameAsGiven) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("co1"));
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    ASSERT_EQ(files.open("CO1\\New.Dat", DosOpenMode::Binary, file), 0);
    ASSERT_EQ(file->write("abc", 3), 0);
    ASSERT_EQ(file->close(), 0);
    EXPECT_EQ(entriesOf(dir.file("co1")), std::vector<std::string>{"New.Dat"});
    ASSERT_EQ(files.replaceContents("CO1\\SAFE.DAT", bytesOf("new")), 0);
    EXPECT_EQ(entriesOf(dir.file("co1")), (std::vector<std::string>{"New.Dat", "SAFE.DAT"}));
    // Reopened under another spelling, the same file is found.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(files.readStart("co1\\NEW.DAT", 100, bytes), 0);
    EXPECT_EQ(bytes, bytesOf("abc"));
}

TEST(DosErrors, HostErrorsMapToDosNumbers) {
    const std::pair<int, int> cases[] = {
        {0, 0},         {EROFS, 70},     {ENOENT, 53}, {ENXIO, 71},        {ENODEV, 71}, {ENOMEDIUM, 71}, {ESTALE, 71},
        {ENOTCONN, 71}, {EHOSTDOWN, 71}, {ENOSPC, 61}, {EDQUOT, 61},       {EFBIG, 61},  {EACCES, 75},    {EPERM, 75},
        {EISDIR, 75},   {ENOTDIR, 76},   {EMFILE, 67}, {ENAMETOOLONG, 64}, {EEXIST, 58}, {EBADF, 52},     {EIO, 57},
    };
    for (const auto& [host, dosNumber] : cases) EXPECT_EQ(dos::fromErrno(host), dosNumber) << "errno " << host;
}

TEST(DosErrors, RealFailuresComeBackAsDosNumbers) {
    test::TempDir dir;
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    EXPECT_EQ(files.open("MISSING.DAT", DosOpenMode::Input, file), dos::kFileNotFound);
    EXPECT_FALSE(file);
    EXPECT_FALSE(test::pathExists(dir.file("MISSING.DAT")));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(files.readStart("MISSING.DAT", 100, bytes), dos::kFileNotFound);

    // /dev/full accepts the open and refuses every write: a full disk.
    files.mapDrive('Z', "/dev");
    ASSERT_EQ(files.open("Z:\\FULL", DosOpenMode::Output, file), 0);
    EXPECT_EQ(file->write("abc", 3), dos::kDiskFull);
}

TEST(DosFiles, BinaryOpenNeverTruncates) {
    test::TempDir dir;
    test::writeFile(dir.file("F.DAT"), "0123456789");
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    ASSERT_EQ(files.open("F.DAT", DosOpenMode::Binary, file), 0);
    EXPECT_EQ(file->size(), 10);
    ASSERT_EQ(file->seek(3), 0);
    ASSERT_EQ(file->write("ab", 2), 0);
    char buffer[16];
    size_t got = 0;
    ASSERT_EQ(file->seek(8), 0);
    ASSERT_EQ(file->read(buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "89");
    file->close();
    EXPECT_EQ(test::readFile(dir.file("F.DAT")), bytesOf("012ab56789"));
}

TEST(DosFiles, ReadOnlyFileOpensForReadingAndRefusesWrites) {
    test::TempDir dir;
    test::WithoutRootRights unprivileged(dir);
    if (!unprivileged.active()) GTEST_SKIP() << "root cannot give up its rights here";
    test::writeFile(dir.file("RO.DAT"), "keep");
    ::chmod(dir.file("RO.DAT").c_str(), 0444);
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    ASSERT_EQ(files.open("RO.DAT", DosOpenMode::Binary, file), 0);
    EXPECT_EQ(file->write("x", 1), dos::kPathFileAccess);
    EXPECT_EQ(files.replaceContents("RO.DAT", bytesOf("new")), dos::kPathFileAccess);
    EXPECT_EQ(test::readFile(dir.file("RO.DAT")), bytesOf("keep"));
}

// A folder that takes no new file refuses the safe write even though the
// file itself may be written; the caller learns which of the two it was.
TEST(SafeWrite, FolderWithoutRoomForTheNewFileIsNamed) {
    test::TempDir dir;
    test::WithoutRootRights unprivileged(dir);
    if (!unprivileged.active()) GTEST_SKIP() << "root cannot give up its rights here";
    ::mkdir(dir.file("CO1").c_str(), 0755);
    test::writeFile(dir.file("CO1/PRTAX.DAT"), "keep");
    ::chmod(dir.file("CO1").c_str(), 0555);
    DosFileSystem files;
    EXPECT_EQ(files.replaceContents("CO1\\PRTAX.DAT", bytesOf("new")), dos::kPathFileAccess);
    EXPECT_TRUE(files.newFileRefused());
    ::chmod(dir.file("CO1").c_str(), 0755);
    EXPECT_EQ(test::readFile(dir.file("CO1/PRTAX.DAT")), bytesOf("keep"));
    EXPECT_EQ(files.replaceContents("CO1\\PRTAX.DAT", bytesOf("new")), 0);
    EXPECT_FALSE(files.newFileRefused());
}

TEST(DosFiles, InjectedFaultHitsTheNthOperationOnce) {
    test::TempDir dir;
    test::writeFile(dir.file("F.DAT"), "abc");
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    files.failOperation(2, dos::kDriveNotReady);
    ASSERT_EQ(files.open("F.DAT", DosOpenMode::Binary, file), 0);  // operation 1
    char c;
    size_t got = 0;
    EXPECT_EQ(file->read(&c, 1, got), dos::kDriveNotReady);  // operation 2
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file->read(&c, 1, got), 0);  // the fault is spent
    EXPECT_EQ(got, 1u);
}

TEST(SafeWrite, KeepsPermissionsAndLeavesNothingBeside) {
    test::TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), "old content");
    ::chmod(dir.file("PRTAX.DAT").c_str(), 0666);  // wider than the umask allows for new files
    const mode_t previous = ::umask(022);
    DosFileSystem files;
    const std::vector<uint8_t> bytes(200000, 0x5A);  // several write chunks
    EXPECT_EQ(files.replaceContents("prtax.dat", bytes), 0);
    ::umask(previous);
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), bytes);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"PRTAX.DAT"});
    struct stat st;
    ASSERT_EQ(::stat(dir.file("PRTAX.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

TEST(SafeWrite, NewFileFollowsTheUmask) {
    test::TempDir dir;
    const mode_t previous = ::umask(027);
    DosFileSystem files;
    EXPECT_EQ(files.replaceContents("NEW.DAT", bytesOf("n")), 0);
    ::umask(previous);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeWrite, ReplacesTheFileALinkNames) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("shared"));
    test::writeFile(dir.file("shared/PRTAX.DAT"), "old");
    std::filesystem::create_symlink("shared/PRTAX.DAT", dir.file("PRTAX.DAT"));
    DosFileSystem files;
    ASSERT_EQ(files.replaceContents("PRTAX.DAT", bytesOf("new")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("PRTAX.DAT")));
    EXPECT_EQ(test::readFile(dir.file("shared/PRTAX.DAT")), bytesOf("new"));
    EXPECT_EQ(entriesOf(dir.file("shared")), std::vector<std::string>{"PRTAX.DAT"});
}

TEST(SafeWrite, EveryFailingStepKeepsTheOldFile) {
    test::TempDir dir;
    test::writeFile(dir.file("F.DAT"), "old");
    DosFileSystem files;
    const std::vector<uint8_t> bytes(150000, 1);  // three chunks
    int step = 1;
    for (;; ++step) {
        files.failOperation(step, dos::kDriveNotReady);
        const int status = files.replaceContents("F.DAT", bytes);
        files.failOperation(0, 0);
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"F.DAT"}) << "step " << step;
        if (status == 0) break;
        EXPECT_EQ(status, dos::kDriveNotReady);
        ASSERT_EQ(test::readFile(dir.file("F.DAT")), bytesOf("old")) << "step " << step;
    }
    EXPECT_EQ(step, 7);  // creation, three chunks, flush, rename failed in turn
    EXPECT_EQ(test::readFile(dir.file("F.DAT")), bytes);
}

// The target is compared with what its reader saw just before the rename:
// a change another program made meanwhile stays, and nothing is left beside.
TEST(SafeWrite, AnExpectationTheTargetNoLongerMeetsStopsTheRename) {
    const std::vector<uint8_t> old = bytesOf("old");
    struct Case {
        const char* what;
        bool present;     // the expectation
        const char* now;  // the file when the write begins; null: no file
        bool written;
    };
    const Case cases[] = {
        {"unchanged", true, "old", true},        {"a byte changed", true, "olD", false},
        {"grown", true, "old!", false},          {"removed", true, nullptr, false},
        {"made meanwhile", false, "old", false}, {"still missing", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (c.now) test::writeFile(dir.file("F.DAT"), c.now);
        DosFileSystem files;
        const DosFileExpectation expected{
            c.present, c.present ? std::span<const uint8_t>(old) : std::span<const uint8_t>(), c.present ? 3 : 0};
        const int status = files.replaceContents("F.DAT", bytesOf("new"), true, &expected);
        EXPECT_EQ(status, c.written ? 0 : dos::kFileChanged);
        if (c.written) {
            EXPECT_EQ(test::readFile(dir.file("F.DAT")), bytesOf("new"));
        } else if (c.now) {
            EXPECT_EQ(test::readFile(dir.file("F.DAT")), bytesOf(c.now));
        }
        EXPECT_EQ(entriesOf(dir.path()),
                  c.now || c.written ? std::vector<std::string>{"F.DAT"} : std::vector<std::string>{});
    }
}

TEST(SafeWrite, MissingDirectoryIsReported) {
    test::TempDir dir;
    DosFileSystem files;
    EXPECT_EQ(files.replaceContents("NODIR\\F.DAT", bytesOf("x")), dos::kFileNotFound);
    EXPECT_TRUE(entriesOf(dir.path()).empty());
}

}  // namespace
}  // namespace qlp
