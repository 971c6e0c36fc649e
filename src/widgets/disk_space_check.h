// The free-space check before a write, with its notice.
#pragma once

#include <string_view>

namespace qlp {

struct Ui;

// Free bytes of the data path's drive.
double dataDriveFreeBytes(Ui& p);

// False, after the notice, when the data path's drive has less than
// bytesNeeded free.
bool checkDiskSpace(Ui& p, double bytesNeeded, std::string_view what);
// The notice of a failed check.
void diskSpaceNotice(Ui& p, std::string_view what);

}  // namespace qlp
