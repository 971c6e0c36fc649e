// DOS files against what a host directory can hold besides plain files:
// pipes, devices, directories, huge sparse files, leftovers of interrupted
// writes and paths near the host's limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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

// An open that waits on a pipe would hang the test; the alarm ends it instead.
struct HangGuard {
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
};

TEST(FileKinds, PipesAndDirectoriesAreRefusedWithoutWaiting) {
    HangGuard guard;
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("PIPE.DAT").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("DIR.DAT").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("ZERO.HLP").c_str()), 0);
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    for (DosOpenMode mode : {DosOpenMode::Input, DosOpenMode::Binary}) {
        for (const char* name : {"PIPE.DAT", "DIR.DAT", "ZERO.HLP"}) {
            EXPECT_EQ(files.open(name, mode, file), dos::kPathFileAccess) << name;
            EXPECT_EQ(file, nullptr);
        }
    }
    // Output to a pipe nobody reads fails at once; to a device it is the job.
    EXPECT_NE(files.open("PIPE.DAT", DosOpenMode::Output, file), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.file("NULL.PRN").c_str()), 0);
    EXPECT_EQ(files.open("NULL.PRN", DosOpenMode::Output, file), 0);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"DIR.DAT", "NULL.PRN", "PIPE.DAT", "ZERO.HLP"}));

    EXPECT_EQ(files.entryKind("pipe.dat"), DosEntryKind::Device);
    ASSERT_EQ(::symlink("LOOP.DAT", dir.file("LOOP.DAT").c_str()), 0);
    EXPECT_EQ(files.entryKind("LOOP.DAT"), DosEntryKind::Other);
    EXPECT_EQ(files.entryKind("DIR.DAT"), DosEntryKind::Directory);
    EXPECT_EQ(files.entryKind("NONE.DAT"), DosEntryKind::Missing);
}

TEST(FileKinds, AnOpenTellsWhetherItMadeTheFile) {
    test::TempDir dir;
    test::writeFile(dir.file("EMPTY.DAT"), "");
    ASSERT_EQ(::symlink("NOWHERE", dir.file("DANGLING.DAT").c_str()), 0);
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    ASSERT_EQ(files.open("NEW.DAT", DosOpenMode::Binary, file), 0);
    EXPECT_TRUE(file->created());
    ASSERT_EQ(files.open("NEW.DAT", DosOpenMode::Binary, file), 0);
    EXPECT_FALSE(file->created());
    ASSERT_EQ(files.open("EMPTY.DAT", DosOpenMode::Binary, file), 0);
    EXPECT_FALSE(file->created());
    // A link to nothing is not followed into a new file.
    EXPECT_EQ(files.open("DANGLING.DAT", DosOpenMode::Binary, file), dos::kFileNotFound);
    EXPECT_FALSE(test::pathExists(dir.file("NOWHERE")));
}

TEST(FileKinds, ReadStartReadsOnlyWhatIsAskedOfAHugeSparseFile) {
    test::TempDir dir;
    const int fd = ::open(dir.file("HUGE.DAT").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "PRTAX", 5, 0), 5);
    ASSERT_EQ(::ftruncate(fd, int64_t{8} << 30), 0);
    ::close(fd);
    DosFileSystem files;
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    ASSERT_EQ(files.readStart("HUGE.DAT", 100, bytes, &size), 0);
    EXPECT_EQ(bytes.size(), 100u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "PRTAX");
    EXPECT_EQ(size, int64_t{8} << 30);
}

TEST(SafeWrite, KeepsTheOldTailByteForByteAndItsHoles) {
    test::TempDir dir;
    // Old content: 300 KiB of a pattern, a 2 MiB hole, then a last chunk.
    const std::string path = dir.file("F.DAT");
    std::vector<uint8_t> pattern(300 * 1024);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    test::writeFile(path, pattern);
    const off_t last = 300 * 1024 + (off_t{2} << 20);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "end", 3, last), 3);
    ::close(fd);

    DosFileSystem files;
    ASSERT_EQ(files.replaceContents("F.DAT", bytesOf("new head"), true), 0);
    const std::vector<uint8_t> after = test::readFile(path);
    ASSERT_EQ(after.size(), static_cast<size_t>(last + 3));
    EXPECT_EQ(std::string(after.begin(), after.begin() + 8), "new head");
    EXPECT_TRUE(std::equal(pattern.begin() + 8, pattern.end(), after.begin() + 8));
    EXPECT_EQ(std::count(after.begin() + static_cast<long>(pattern.size()), after.end() - 3, 0),
              last - static_cast<off_t>(pattern.size()));
    EXPECT_EQ(std::string(after.end() - 3, after.end()), "end");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the hole was written out";
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"F.DAT"});
}

TEST(SafeWrite, RemovesTheLeftoversOfInterruptedWritesOnly) {
    test::TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), "old");
    for (const char* name : {"PRTAX.DAT.new000123", "PRTAX.DAT.new42", "PRTAX.DAT.new999999", "PRTAX.DAT.newabc",
                             "PRTAX.DAT.new1234567", "OTHER.DAT.new000001", "PRTAX.DAT.new777777"})
        test::writeFile(dir.file(name), "left");
    // A write still running holds its temporary file locked.
    const int held = ::open(dir.file("PRTAX.DAT.new999999").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A directory of the same pattern is no file of ours.
    ::unlink(dir.file("PRTAX.DAT.new777777").c_str());
    ASSERT_EQ(::mkdir(dir.file("PRTAX.DAT.new777777").c_str(), 0755), 0);

    DosFileSystem files;
    ASSERT_EQ(files.replaceContents("PRTAX.DAT", bytesOf("new")), 0);
    ::close(held);
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"OTHER.DAT.new000001", "PRTAX.DAT", "PRTAX.DAT.new1234567",
                                        "PRTAX.DAT.new777777", "PRTAX.DAT.new999999", "PRTAX.DAT.newabc"}));
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), bytesOf("new"));
}

TEST(SafeWrite, WorksWhereTheTemporaryNameWouldPassThePathLimit) {
    test::TempDir dir;
    // Nested directories until the file's path is a few bytes short of the
    // host's limit; its temporary name, ten bytes longer, would not fit.
    std::string path;
    const std::string part(200, 'd');
    while (path.size() + part.size() + 1 + 9 < PATH_MAX - 6) {
        path += part + "/";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    path += std::string(PATH_MAX - 6 - path.size() - 1 - 9 - 1, 'p');
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    const std::string target = path + "/PRTAX.DAT";
    ASSERT_LT(target.size(), static_cast<size_t>(PATH_MAX));
    ASSERT_GT(target.size() + 10, static_cast<size_t>(PATH_MAX));
    test::writeFile(target, "old");

    DosFileSystem files;
    ASSERT_EQ(files.replaceContents(target, bytesOf("new")), 0);
    EXPECT_EQ(test::readFile(target), bytesOf("new"));
    EXPECT_EQ(files.replaceContents(path + "/" + std::string(250, 'N'), bytesOf("x")), dos::kBadFileName);
}

}  // namespace
}  // namespace qlp
