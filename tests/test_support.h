// Shared test helpers: temporary directories, file bytes, and screen rows
// compared as text (attributes as one letter per colour role).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "platform/text_screen.h"
#include "widgets/ui.h"

namespace qlp::test {

// A fresh temporary directory that is the current directory while it lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// While it lives, files are opened with the rights of an ordinary user, so
// that a refusal by permissions happens for root too: root's effective user
// and group become nobody's and the folder becomes nobody's, and both come
// back when it ends. Does nothing when not run as root; active() is false when
// root cannot drop its rights (a user namespace without that user).
class WithoutRootRights {
public:
    explicit WithoutRootRights(const TempDir& dir);
    ~WithoutRootRights();
    WithoutRootRights(const WithoutRootRights&) = delete;
    WithoutRootRights& operator=(const WithoutRootRights&) = delete;
    bool active() const { return active_; }

private:
    bool dropped_ = false;
    bool active_ = true;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);
std::vector<uint8_t> readFile(const std::string& path);
// What a run of the real program gave.
struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs qlptax with the arguments (words without quotes, relative to the
// current directory) in the shell; its output goes through stdout.txt and
// stderr.txt of the current directory.
BinaryRun runBinary(const std::string& arguments);
// The text of the installed tax update of a year, as the source tree holds it.
std::string updateText(int year);
bool pathExists(const std::string& path);
std::vector<uint8_t> bytesOf(const std::string& text);
// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::string& dir);

// Little-endian field writers for building fixtures from layout tables.
void putInt16(std::vector<uint8_t>& bytes, size_t offset, int value);
void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text, size_t width);

// A plain COMMON.DAT record (432 bytes) with the given company, data path and
// the colour scheme of the package ("/C" colours).
std::vector<uint8_t> plainCommonRecord(const std::string& company, const std::string& dataPath);

// Row text of the screen with CP437 bytes as they are.
std::string rowText(const TextScreen& screen, int row, int fromCol = 1, int toCol = 80);
// Attributes of a row as letters: legend maps an attribute byte to a letter;
// attributes not in the legend show as "?".
std::string attrRow(const TextScreen& screen, int row, const std::map<uint8_t, char>& legend, int fromCol = 1,
                    int toCol = 80);

// Compares two rows and, on a mismatch, names the first differing column
// under a column ruler.
::testing::AssertionResult rowsEqual(const std::string& expected, const std::string& actual, int fromCol = 1);

// A Program on a headless platform with the package's colour scheme, its
// screen cleared in the field colours.
struct ProgramRig {
    HeadlessPlatform platform;
    Ui p{platform};
    ProgramRig();
    std::vector<uint8_t> snapshot() const;
};

inline uint8_t attr(int fg, int bg) { return TextScreen::attribute(fg, bg); }

}  // namespace qlp::test

#define EXPECT_ROW(screen, row, expected) \
    EXPECT_TRUE(::qlp::test::rowsEqual((expected), ::qlp::test::rowText((screen), (row)))) << "row " << (row)
