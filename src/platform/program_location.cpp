#include "platform/program_location.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

// The data folder as seen from the folder of the executable, set by the
// build from the install directories ("../share/qlptax" for bin/ and share/).
#ifndef QLPTAX_DATA_FROM_BIN
#define QLPTAX_DATA_FROM_BIN "../share/qlptax"
#endif

namespace qlp {

std::string dataDirectoryBeside(std::string_view executablePath, std::string_view relativeDataDir) {
    namespace fs = std::filesystem;
    if (executablePath.empty() || relativeDataDir.empty()) return {};
    const fs::path dir = (fs::path(executablePath).parent_path() / relativeDataDir).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(dir, error)) return {};
    std::string text = dir.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

namespace {
// The executable itself, with every link resolved: a link to the program
// in another folder still finds the data beside the real one.
std::string executablePath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}
}  // namespace

std::string installedDataDirectory() { return dataDirectoryBeside(executablePath(), QLPTAX_DATA_FROM_BIN); }

std::string installedUpdatesDirectory() {
    const std::string program = executablePath();
    if (const std::string data = dataDirectoryBeside(program, QLPTAX_DATA_FROM_BIN); !data.empty()) {
        std::error_code error;
        return std::filesystem::is_directory(data + "/updates", error) ? data + "/updates" : std::string();
    }
    return dataDirectoryBeside(program, "updates");
}

}  // namespace qlp
