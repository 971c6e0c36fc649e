// The extended layout of the common control file COMMON.DAT, used when a
// "QLBNK.*" file is present.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/dos_files.h"

namespace qlp {

// File positions of the layout that other code and the tests refer to.
namespace extended_common {
constexpr size_t kStopValueA = 416;
constexpr size_t kStopValueB = 445;
constexpr size_t kPrinter1 = 453;
constexpr size_t kPrinter2 = 552;
constexpr size_t kPrintModes = 652;
constexpr size_t kF4Allowed = 701;
constexpr size_t kCustomerTerm = 1508;
constexpr size_t kVendorTerm = 1543;
// The bytes up to the last field of block 3: enough when the stop values
// say that nothing further is read.
constexpr size_t kBytesThroughBlock3 = 452;
// The bytes up to the last field this program uses (the vendor term).
constexpr size_t kBytesUsed = 1547;
// The whole layout, up to the end of block 11.
constexpr size_t kFileSize = 2114;
}  // namespace extended_common

// The working date (32-bit YYMMDD) sits at the same place in both layouts.
constexpr size_t kWorkingDateOffset = 150;
// A control file is a few kilobytes; the working date is not written into
// one far larger (the write keeps every byte past the date).
constexpr int64_t kLargestCommonFile = 16 * 1024 * 1024;

// True when the stop values end the reading after block 3 (A 999, B 0).
bool stopsAfterBlock3(int stopValueA, int stopValueB);

// Decodes the extended layout into settings and package. Returns 0, or the
// number of bytes a file would need when bytes ends before a field this
// program uses; then settings and package are left as they were.
size_t decodeExtendedCommonFile(std::span<const uint8_t> bytes, Settings& settings, PackageSettings& package);

// The file a package with these settings would hold: every field of the
// layout at its place, the fields this program does not use blank or zero,
// the stop values 0 (everything is read back).
std::vector<uint8_t> encodeExtendedCommonFile(const Settings& settings);

enum class CommonFileStatus {
    Read,
    Missing,     // no COMMON.DAT in the current directory
    OpenFailed,  // there, but it could not be opened
    ReadFailed,  // opened, but a read failed
    TooShort,    // it ends before a field this program uses
};

// What a read of COMMON.DAT came to.
struct CommonFileOutcome {
    CommonFileStatus status = CommonFileStatus::Read;
    int dosError = 0;                        // OpenFailed, ReadFailed
    DosEntryKind kind = DosEntryKind::File;  // what the name stands for on the host
    size_t size = 0;                         // TooShort: the bytes there
    size_t needed = 0;                       // TooShort: the bytes a file needs
    bool read() const { return status == CommonFileStatus::Read; }
};

// Reads COMMON.DAT from the current directory in the layout the package uses
// there: the extended one when a "QLBNK.*" file is present (which
// settings.extendedLayout then says), else the plain one, which carries no
// printer settings. A file that cannot be used changes nothing else.
CommonFileOutcome readCommonFile(DosFileSystem& files, Settings& settings, PackageSettings& package);
// The extended layout alone, into settings and package.
CommonFileOutcome readExtendedCommonFile(DosFileSystem& files, Settings& settings, PackageSettings& package);

// The lines the program ends with for a COMMON.DAT that could not be used:
// what is wrong with the file, and that nothing was changed.
std::vector<std::string> commonFileRefusal(const CommonFileOutcome& outcome);
// "COMMON.DAT is too short to be a common control file (N bytes, M needed)."
std::string commonFileTooShortText(size_t size, size_t needed);

// What a write of the working date came to.
enum class WorkingDateStatus { Written, Missing, Unreadable, TooLarge, TooShort, WriteFailed };
struct WorkingDateWrite {
    WorkingDateStatus status = WorkingDateStatus::Written;
    int dosError = 0;             // Unreadable, WriteFailed
    bool newFileRefused = false;  // WriteFailed: the safe write could not make its new file
};

// Writes date as the working date of COMMON.DAT in the current directory
// (either layout), changing no other byte, by a safe write. A file that
// could not be read or written is as it was.
WorkingDateWrite storeWorkingDate(DosFileSystem& files, int32_t date);

}  // namespace qlp
