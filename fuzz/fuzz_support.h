// Helpers of the fuzz targets: one private working directory per process
// (the current directory while the target runs), files written into it, and
// a check that stops the run loudly.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qlp::fuzz {

// Makes a fresh directory under $TMPDIR (or /tmp) and enters it; it goes
// when the run ends normally, and stays after a crash for a look.
inline void enterWorkDirectory() {
    static std::string made;
    if (!made.empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qlptax-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) {
        std::perror("qlptax fuzz: work directory");
        std::abort();
    }
    made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) { writeFile(path, bytes.data(), bytes.size()); }

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    uint8_t buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(fd);
    return bytes;
}

// A property that must hold; a failure ends the run as a crash with the reason.
inline void require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "qlptax fuzz: property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace qlp::fuzz
