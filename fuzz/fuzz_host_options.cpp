// The host options: the input is a command line, arguments separated by NUL
// bytes. Parsing never fails in an uncontrolled way, and only mapped drive
// letters come back.
#include <cctype>

#include "fuzz_support.h"
#include "platform/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    const HostOptions options = parseHostOptions(arguments);
    for (const auto& [letter, dir] : options.drives)
        fuzz::require(std::isalpha(static_cast<unsigned char>(letter)) != 0, "a drive is a letter");
    return 0;
}
