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

namespace qlp {

struct Ui;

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

// Reads COMMON.DAT from the current directory (the extended layout) into
// p.settings and p.packageSettings. A missing, unreadable or short file ends
// the program with a message and changes nothing.
void readCommonControlFile(Ui& p);

// Writes date as the working date of COMMON.DAT in the current directory
// (either layout), changing no other byte, by a safe write. False, after a
// notice naming the failure, when the file could not be read or written; it
// is then as it was.
bool writeWorkingDate(Ui& p, int32_t date);

// Ends the program for a COMMON.DAT (either layout) that could not be opened
// or read with error: the message says what is wrong with the file, and
// that nothing was changed.
[[noreturn]] void refuseCommonFile(Ui& p, int error, bool reading = false);

}  // namespace qlp
