#include "widgets/message_box.h"

#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "core/working_date.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"

namespace qlp {

namespace {
constexpr std::string_view kQuestionHint = "Press ENTER to continue, ESC to cancel";
constexpr std::string_view kNoticeHint = "Press ESC";

int boxColumn(size_t length) { return roundHalfEven((60.0 - static_cast<double>(length)) / 2.0) + 10; }
}  // namespace

void showTitleLine(Program& p) {
    colour(p, p.settings.colours.titleLineColours);
    locate(p, 1, 1);
    printText(p, " Quillbook Plus Payroll \xBA" + centreText(p.settings.companyName, 30) + "\xBA" +
                     centreText(dateText(p.settings.workingDate), 24));
    locate(p, 2, 1);
    applyCurrentColours(p);
}

void messageBox(Program& p, std::string_view line1, std::string_view line2, int mode) {
    const FunctionKeySet savedKeys = p.keyboard.fkeys;
    for (int key = 1; key <= 20; ++key) p.keyboard.fkeys.enabled[key] = 0;
    const int absMode = mode < 0 ? -mode : mode;
    if (absMode == 1) enableFkey(p, 10, true);
    beep(p, 6, 1000);
    pushWindow(p);
    drawFunctionKeyLine(p);

    const ColourPair remembered = p.currentColours;
    const ColourPair box = mode == 0 ? p.settings.colours.errorBoxColours : p.settings.colours.questionBoxColours;
    setColours(p, box.fg, box.bg);
    drawShadowBox(p, 2, 10, 70, 10, 15, box.fg, box.bg);
    printAt(p, 12, boxColumn(line1.size()), line1);
    printAt(p, 13, boxColumn(line2.size()), line2);
    if (mode >= 0) {
        const std::string hint = "\xAE " + std::string(absMode == 1 ? kQuestionHint : kNoticeHint) + " \xAF";
        printAt(p, 15, boxColumn(hint.size()), hint);
    }
    locate(p, 12, 40);
    showCursor(p, false);

    for (;;) {
        const int key = readKey(p);
        p.lastExitKey = key;
        if (key == keys::kSpace || key == keys::kEnter || key == keys::kF10 || key == keys::kEsc || key == '!') break;
        beep(p, 1, 1500);
    }

    popWindow(p);
    p.keyboard.fkeys.enabled = savedKeys.enabled;
    setColours(p, remembered.fg, remembered.bg);
}

}  // namespace qlp
