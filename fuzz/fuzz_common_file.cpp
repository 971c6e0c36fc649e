// COMMON.DAT in both layouts, through the real readers on a file: the first
// input byte chooses the layout (odd: extended, with a QLBNK file beside).
// A reader either fills the settings or ends the program with its message;
// it never writes the file.
#include <unistd.h>

#include "base/program_exit.h"
#include "files/common_control_file.h"
#include "fuzz_support.h"
#include "platform/headless_platform.h"
#include "shell/startup.h"
#include "widgets/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    if (size == 0) return 0;
    const bool extended = data[0] & 1;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    fuzz::writeFile("COMMON.DAT", bytes);
    if (extended) {
        fuzz::writeFile("QLBNK.DAT", nullptr, 0);
    } else {
        ::unlink("QLBNK.DAT");
    }

    HeadlessPlatform platform;
    Ui p(platform);
    try {
        initialise(p);
        fuzz::require(p.settings.extendedLayout == extended, "the layout follows the QLBNK file");
        fuzz::require(p.settings.lastSlot == (extended ? 26 : 9), "the slot count follows the layout");
    } catch (const ProgramExit& exit) {
        fuzz::require(exit.status != 0 && !exit.lines.empty(), "a refused file ends with a message");
    }
    fuzz::require(fuzz::readFile("COMMON.DAT") == bytes, "COMMON.DAT is never written");

    // The decoder alone, on the same bytes.
    Settings settings;
    PackageSettings package;
    const size_t needed = decodeExtendedCommonFile(bytes, settings, package);
    fuzz::require(needed == 0 || needed > bytes.size(), "a short file names a larger size");
    return 0;
}
