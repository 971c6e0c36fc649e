#include "widgets/message_box.h"

#include <algorithm>
#include <initializer_list>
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

// The box spans columns 10 to 70 unless a line would reach a border: then it
// grows by as much on both sides, up to columns 1 to 79, so that the lines
// keep their centred columns and every one up to 77 characters fits inside.
struct BoxSpan {
    int left = 10;
    int right = 70;
};

BoxSpan boxSpanFor(std::initializer_list<size_t> lengths) {
    int grow = 0;
    for (const size_t length : lengths) {
        if (length == 0) continue;
        const int col = boxColumn(length);
        grow = std::max({grow, 11 - col, col + static_cast<int>(length) - 70});
    }
    grow = std::min(grow, 9);
    return BoxSpan{10 - grow, 70 + grow};
}

// The box with its shadow two columns left and one row down; at the
// screen's left edge the shadow is cut off there.
void drawFrame(Program& p, BoxSpan span, ColourPair box) {
    if (span.left > 2) {
        drawShadowBox(p, 2, span.left, span.right, 10, 15, box.fg, box.bg);
        return;
    }
    colour(p, 0, 0);
    for (int row = 11; row <= 16; ++row) printAt(p, row, 1, std::string(static_cast<size_t>(span.right - 2), ' '));
    colour(p, box.fg, box.bg);
    drawBox(p, span.left, span.right, 10, 15);
}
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
    const std::string hint = "\xAE " + std::string(absMode == 1 ? kQuestionHint : kNoticeHint) + " \xAF";
    drawFrame(p, boxSpanFor({line1.size(), line2.size(), hint.size()}), box);
    printAt(p, 12, boxColumn(line1.size()), line1);
    printAt(p, 13, boxColumn(line2.size()), line2);
    if (mode >= 0) printAt(p, 15, boxColumn(hint.size()), hint);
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
