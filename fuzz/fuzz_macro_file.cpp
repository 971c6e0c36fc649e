// Keyboard macro files through the real keyboard layer: Alt-A plays MACRO.A
// (the input); playback returns at most the keys the file holds, ends by
// itself, and never changes the file.
#include "fuzz_support.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "widgets/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    const std::vector<uint8_t> bytes(data, data + size);
    fuzz::writeFile("MACRO.A", bytes);

    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.dataPath = "";
    constexpr int kEnd = keys::kCtrlPgUp;  // no played key: those are single bytes
    platform.key(keys::kAltA).key(kEnd);
    const size_t most = size > 2 ? size - 2 : 0;
    size_t played = 0;
    while (readKey(p.keyboard) != kEnd) {
        ++played;
        fuzz::require(played <= most, "no more keys than the file holds");
    }
    fuzz::require(p.keyboard.macroState == qlp::MacroState::Idle, "playback has ended");
    if (size > 0) fuzz::require(fuzz::readFile("MACRO.A") == bytes, "the macro file is unchanged");
    return 0;
}
