// Questions about the files and disks of the PC, asked on the program's
// platform.
#pragma once

#include <string_view>

namespace qlp {

struct Program;

bool fileExists(Program& p, std::string_view pattern);
double diskFreeBytes(Program& p, int drive);

}  // namespace qlp
