#include "widgets/message_box.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "base/text_helpers.h"
#include "core/working_date.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/ui.h"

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
void drawFrame(Ui& p, BoxSpan span, ColourPair box) {
    if (span.left > 2) {
        drawShadowBox(p.console, {.left = span.left, .right = span.right, .top = 10, .bottom = 15, .colours = box});
        return;
    }
    colour(p.console, 0, 0);
    for (int row = 11; row <= 16; ++row)
        printAt(p.console, row, 1, std::string(static_cast<size_t>(span.right - 2), ' '));
    colour(p.console, box.fg, box.bg);
    drawBox(p.console, span.left, span.right, 10, 15);
}
}  // namespace

void showTitleLine(Ui& p) {
    colour(p.console, p.settings.colours.titleLineColours);
    locate(p.console, 1, 1);
    printText(p.console, " Quillbook Plus Payroll \xBA" + centreText(p.settings.companyName, 30) + "\xBA" +
                             centreText(dateText(p.settings.workingDate), 24));
    locate(p.console, 2, 1);
    applyCurrentColours(p.console);
}

int messageBox(Ui& p, std::string_view line1, std::string_view line2, BoxKind kind) {
    const FunctionKeySet savedKeys = p.keyboard.fkeys;
    for (int key = 1; key <= 20; ++key) p.keyboard.fkeys.enabled[key] = false;
    const bool question = kind != BoxKind::Notice;
    if (question) enableFkey(p.keyboard, FunctionKey::F10, true);
    beep(p.keyboard, 6, 1000);
    pushWindow(p.console);
    drawFunctionKeyLine(p.keyboard);

    const ColourPair remembered = p.console.currentColours;
    const ColourPair box = !question ? p.settings.colours.errorBoxColours : p.settings.colours.questionBoxColours;
    setColours(p.console, box.fg, box.bg);
    const std::string hint = "\xAE " + std::string(question ? kQuestionHint : kNoticeHint) + " \xAF";
    drawFrame(p, boxSpanFor({line1.size(), line2.size(), hint.size()}), box);
    printAt(p.console, 12, boxColumn(line1.size()), line1);
    printAt(p.console, 13, boxColumn(line2.size()), line2);
    if (kind != BoxKind::QuestionWithoutHint) printAt(p.console, 15, boxColumn(hint.size()), hint);
    locate(p.console, 12, 40);
    showCursor(p.console, false);

    int key = 0;
    for (;;) {
        key = readKey(p.keyboard);
        if (key == keys::kSpace || key == keys::kEnter || key == keys::kF10 || key == keys::kEsc || key == '!') break;
        refusalBeep(p.keyboard);
    }

    popWindow(p.console);
    p.keyboard.fkeys.enabled = savedKeys.enabled;
    setColours(p.console, remembered.fg, remembered.bg);
    return key;
}

}  // namespace qlp
