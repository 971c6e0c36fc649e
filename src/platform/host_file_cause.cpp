#include "platform/host_file_cause.h"

#include <filesystem>
#include <system_error>

namespace qlp {

std::string hostFileCause(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) return "is a directory";
    if (fs::exists(status)) return fs::is_regular_file(status) ? "" : "is not a regular file";
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) return "the folder " + folder.string() + " does not exist";
    return "";
}

}  // namespace qlp
