// The free-space check before a write, with its notice.
#pragma once

#include <string_view>

namespace qlp {

struct Program;

// Free bytes of the data path's drive.
double dataDriveFreeBytes(Program& p);

// False, after the notice, when the data path's drive has less than
// bytesNeeded free.
bool checkDiskSpace(Program& p, double bytesNeeded, std::string_view what);

}  // namespace qlp
