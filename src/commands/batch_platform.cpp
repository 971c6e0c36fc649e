#include "commands/batch_platform.h"

#include <ctime>

#include "platform/dos_error.h"

namespace qlp {

bool BatchPlatform::waitForKey(int) { throw AnswerNeeded(); }

RawKey BatchPlatform::readRawKey() { throw AnswerNeeded(); }

CalendarDate BatchPlatform::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int BatchPlatform::openDevice(std::string_view, std::unique_ptr<OutputDevice>& device) {
    device.reset();
    return dos::kDeviceUnavailable;
}

int BatchPlatform::startProgram(std::string_view) { return dos::kFileNotFound; }

}  // namespace qlp
