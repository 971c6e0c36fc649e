#include "platform/program_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "test_support.h"

namespace qlp {
namespace {

TEST(ProgramLocation, DataFolderBesideTheExecutable) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("usr/bin"));
    std::filesystem::create_directories(dir.file("usr/share/qlptax"));
    const std::string expected = dir.file("usr/share/qlptax");
    EXPECT_EQ(dataDirectoryBeside(dir.file("usr/bin/qlptax"), "../share/qlptax"), expected);
    EXPECT_EQ(dataDirectoryBeside(dir.file("usr/bin/qlptax"), "../share/qlptax/"), expected);
    // Nothing there, or a file where the folder should be.
    EXPECT_EQ(dataDirectoryBeside(dir.file("opt/bin/qlptax"), "../share/qlptax"), "");
    test::writeFile(dir.file("usr/share/other"), "");
    EXPECT_EQ(dataDirectoryBeside(dir.file("usr/bin/qlptax"), "../share/other"), "");
    EXPECT_EQ(dataDirectoryBeside("", "../share/qlptax"), "");
}

TEST(ProgramLocation, InstalledFilesOpenByPlainNameOnly) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("share/qlptax"));
    test::writeFile(dir.file("share/qlptax/qlptax.hlp"), "%FED\r\n");
    test::writeFile(dir.file("share/SECRET.DAT"), "x");
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    EXPECT_EQ(files.openInstalled("QLPTAX.HLP", file), dos::kFileNotFound) << "no data folder set";

    files.setInstalledDataDirectory(dir.file("share/qlptax"));
    ASSERT_EQ(files.openInstalled("QLPTAX.HLP", file), 0);
    EXPECT_EQ(file->size(), 6);
    EXPECT_NE(file->write("x", 1), 0) << "installed files are read only";
    EXPECT_EQ(files.openInstalled("GENERAL.HLP", file), dos::kFileNotFound);
    for (const char* name : {"..\\SECRET.DAT", "../SECRET.DAT", "C:SECRET.DAT", "..", ""})
        EXPECT_EQ(files.openInstalled(name, file), dos::kBadFileName) << name;
    EXPECT_FALSE(file);
}

}  // namespace
}  // namespace qlp
