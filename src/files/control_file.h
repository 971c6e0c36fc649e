// CONTROL.DAT, the package's list of companies: records of 52 bytes, the
// first holding the number of companies (a 16-bit integer), each next one a
// company's name (30 bytes) and, from byte 31, its data folder (21 bytes).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qlp {

// The number of companies a header record gives, taken as 0 below 0 and as
// 99 above 99.
int decodeControlCount(std::span<const uint8_t> header);

struct ControlRecord {
    std::string name;      // the 30 characters as read
    std::string dataPath;  // trimmed of blanks and tabs
};
// A company's record; bytes past the end of a short record count as blanks.
ControlRecord decodeControlRecord(std::span<const uint8_t> record);

}  // namespace qlp
