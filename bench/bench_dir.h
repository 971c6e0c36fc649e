// A temporary directory that is the current one while it lives.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qlp {

class BenchDir {
public:
    BenchDir() {
        char pattern[] = "/tmp/qlptax-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~BenchDir() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

private:
    std::string path_;
    std::filesystem::path previous_;
};

}  // namespace qlp
