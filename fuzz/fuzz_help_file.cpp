// Help files through the real help window: the file holds the input, the
// topic is the text of its first line (or "FED"). The window shows at most
// twelve lines and restores the screen when it closes.
#include <cstring>

#include "fuzz_support.h"
#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "widgets/help.h"
#include "widgets/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    fuzz::writeFile("FUZZ.HLP", data, size);
    const auto* text = reinterpret_cast<const char*>(data);
    const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', size));
    std::string topic = lineEnd && lineEnd > text + 1 ? std::string(text + 1, lineEnd) : std::string("FED");
    if (!topic.empty() && topic.back() == '\r') topic.pop_back();

    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.colours = ColourScheme::colour();
    colour(p.console, 7, 0);
    clearScreen(p.console);
    std::vector<uint8_t> before(p.screen().memory(), p.screen().memory() + TextScreen::kBytes);
    platform.key(keys::kEsc);
    showHelp(p, "FUZZ", topic);
    fuzz::require(std::memcmp(before.data(), p.screen().memory(), TextScreen::kBytes) == 0, "the screen is restored");
    fuzz::require(platform.pendingKeys() == 0, "one key closes the window");

    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    lines.push_back(line);
    std::vector<std::string> found;
    if (findHelpText(lines, topic, found)) fuzz::require(found.size() <= static_cast<size_t>(kHelpMaxLines), "at most twelve lines");
    return 0;
}
