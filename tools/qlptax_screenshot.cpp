// qlptax-screenshot: pictures of the real program's screens for the README.
// Runs the program on the headless platform in a demo installation (made by
// qlptax-demo), drives it with a script of keys for each picture and writes
// the screen, as it is when the program next waits for a key, as SVG.
//
//   qlptax-screenshot DEMO_DIR OUTPUT_DIR
//
// A further picture is one more entry in kScreens.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "platform/screen_image.h"
#include "shell/main_flow.h"

namespace {

using qlp::HeadlessPlatform;
namespace keys = qlp::keys;

struct ScriptedScreen {
    const char* file;   // in the output folder
    const char* title;  // of the image
    std::vector<int> keys;  // typed before the picture is taken
};

const ScriptedScreen kScreens[] = {
    // Title screen, the first company: the session on its FICA question.
    {"session.svg", "qlptax: the session screen", {keys::kEnter, keys::kEnter}},
    // On to the first state slot, then F6.
    {"table_list.svg", "qlptax: the TAX TABLE LIST",
     {keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kF6}},
    // Shift-F10, the destination group, Screen, F10: all tables in the viewer.
    {"report_viewer.svg", "qlptax: the tax table report in the viewer",
     {keys::kEnter, keys::kEnter, keys::kShiftF10, keys::kDown, 'S', keys::kF10}},
};

// The screen when the program asks for the key after the script, or nothing
// when it ended before that.
std::optional<qlp::TextScreen> capture(const ScriptedScreen& screen) {
    HeadlessPlatform platform;
    for (int key : screen.keys) platform.key(key);
    std::optional<qlp::TextScreen> shot;
    platform.check([&](const qlp::TextScreen& s) { shot = s; });
    try {
        qlp::runProgram(platform, "");
    } catch (const qlp::ScriptExhausted&) {
        // The picture is taken; the program is left there, nothing saved.
    }
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qlptax-screenshot DEMO_DIR OUTPUT_DIR\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path output = std::filesystem::absolute(argv[2], error);
    std::filesystem::create_directories(output, error);
    if (error || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "qlptax-screenshot: cannot use %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    int failures = 0;
    for (const ScriptedScreen& screen : kScreens) {
        const std::optional<qlp::TextScreen> shot = capture(screen);
        const std::filesystem::path file = output / screen.file;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (shot) out << qlp::screenToSvg(*shot, screen.title);
        if (!shot || !out.flush()) {
            std::fprintf(stderr, "qlptax-screenshot: no picture for %s\n", file.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", file.c_str());
    }
    return failures == 0 ? 0 : 1;
}
