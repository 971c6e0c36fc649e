// Why a host path cannot be opened as a plain file, in the words a Linux
// user knows; the DOS error numbers the file layer gives cannot tell these
// apart.
#pragma once

#include <string>

namespace qlp {

// "is a directory", "is not a regular file" (a device, a FIFO, a socket) or
// "the folder DIR does not exist"; "" when none of these holds.
std::string hostFileCause(const std::string& path);

}  // namespace qlp
