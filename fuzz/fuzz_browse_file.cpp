// Browse files through the real report viewer: the file holds the input and
// the viewer pages through it (down, to the end, back up, to the top) before
// Esc. A file the viewer refuses gets its notice. Either way the file stays
// as it was and the viewer reads only whole pages it can hold.
#include <cstring>
#include <fstream>
#include <iterator>

#include "fuzz_support.h"
#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "widgets/report_viewer.h"
#include "widgets/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    fuzz::writeFile("REPORT.OUT", data, size);

    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.colours = ColourScheme::colour();
    colour(p.console, 7, 0);
    clearScreen(p.console);
    for (int key : {keys::kPgDn, keys::kDown, keys::kEnd, keys::kPgDn, keys::kUp, keys::kPgUp, keys::kHome, keys::kEsc}) platform.key(key);
    const bool shown = viewReport(p, "REPORT.OUT", "TAX TABLE", false);
    if (shown) fuzz::require(platform.pendingKeys() == 0, "Esc leaves the viewer");

    std::ifstream in("REPORT.OUT", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), {});
    fuzz::require(after.size() == size && std::memcmp(after.data(), data, size) == 0, "the browse file is kept as it was");
    return 0;
}
