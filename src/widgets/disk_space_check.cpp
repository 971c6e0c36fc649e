#include "widgets/disk_space_check.h"

#include <cctype>
#include <string>

#include "core/file_checks.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

double dataDriveFreeBytes(Ui& p) {
    // A data path that does not start with a drive letter lies on the current
    // drive.
    const std::string& path = p.settings.dataPath;
    const bool lettered = !path.empty() && std::isalpha(static_cast<unsigned char>(path[0]));
    const int drive = lettered ? std::toupper(static_cast<unsigned char>(path[0])) - 64 : 0;
    return diskFreeBytes(p, drive);
}

bool checkDiskSpace(Ui& p, double bytesNeeded, std::string_view what) {
    if (bytesNeeded > dataDriveFreeBytes(p)) {
        diskSpaceNotice(p, what);
        return false;
    }
    return true;
}

void diskSpaceNotice(Ui& p, std::string_view what) {
    messageBox(p, "There is insufficient disk space for " + std::string(what) + ".",
               "Please exit the program and make more room.", kNoticeMode);
}

}  // namespace qlp
