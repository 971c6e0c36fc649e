// The plain layout of the common control file COMMON.DAT (no "QLBNK.*" file
// in the current directory): one record of company, data path, working date,
// periods and colours. It carries no printer settings. readCommonFile
// (files/common_control_file) reads it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qlp {

struct Settings;

// Size of the plain COMMON.DAT record.
constexpr int kPlainCommonRecordSize = 432;

// Decodes a plain record (at least kPlainCommonRecordSize bytes).
void decodePlainCommonRecord(std::span<const uint8_t> record, Settings& settings);
// The plain record of the given settings (the fields this program reads;
// the others blank or zero).
std::vector<uint8_t> encodePlainCommonRecord(const Settings& settings);

}  // namespace qlp
