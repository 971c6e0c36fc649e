#include "screen/window_stack.h"

#include <cstring>
#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "screen/console.h"

namespace qlp {

namespace {
constexpr int kSlots = 4;

void nestingError(Program& p, int depth) {
    std::string number = depth < 0 ? std::to_string(depth) : " " + std::to_string(depth);
    printAt(p, 12, 20, " ***  ERROR! - WINDOW NESTING DEPTH" + number + "  ***");
}
}  // namespace

void pushWindow(Program& p) {
    WindowStack& stack = p.windows;
    if (stack.windowDepth > kSlots - 1 || stack.windowDepth < 0) {
        nestingError(p, stack.windowDepth);
        ++stack.windowDepth;
        return;
    }
    std::memcpy(stack.saved.data() + TextScreen::kBytes * stack.windowDepth, p.screen().memory(), TextScreen::kBytes);
    ++stack.windowDepth;
}

void popWindow(Program& p) {
    WindowStack& stack = p.windows;
    --stack.windowDepth;
    if (stack.windowDepth > kSlots - 1 || stack.windowDepth < 0) {
        nestingError(p, stack.windowDepth);
        return;
    }
    std::memcpy(p.screen().memory(), stack.saved.data() + TextScreen::kBytes * stack.windowDepth, TextScreen::kBytes);
}

void drawBox(Program& p, int left, int right, int top, int bottom) {
    if (right <= left || bottom <= top) return;
    const int w = right - left - 1;
    locate(p, top, left);
    printText(p, "\xC9" + std::string(static_cast<size_t>(w), '\xCD') + "\xBB");
    for (int row = top + 1; row < bottom; ++row) {
        locate(p, row, left);
        printText(p, "\xBA" + std::string(static_cast<size_t>(w), ' ') + "\xBA");
    }
    locate(p, bottom, left);
    printText(p, "\xC8" + std::string(static_cast<size_t>(w), '\xCD') + "\xBC");
}

void drawShadowBox(Program& p, int style, int left, int right, int top, int bottom, int fg, int bg) {
    const int shadow = style == 2 ? 2 : (style == 99 ? 1 : 0);
    if (shadow > 0) {
        colour(p, 0, 0);
        for (int row = top + 1; row <= bottom + 1; ++row) {
            locate(p, row, left - shadow);
            printChars(p, right - left + 1, ' ');
        }
    }
    colour(p, fg, bg);
    drawBox(p, left, right, top, bottom);
}

void setColours(Program& p, int fg, int bg) {
    p.currentColours = ColourPair{fg, bg};
    colour(p, fg, bg);
}

void showBusyNotice(Program& p, std::string_view text) {
    const ColourPair prompt = p.settings.colours.promptColours;
    colour(p, 0, 0);
    drawBox(p, 14, 62, 11, 13);
    colour(p, prompt.bg, prompt.fg);
    drawBox(p, 16, 64, 10, 12);
    printAt(p, 11, 17, centreText(text, 47));
    p.platform.present();
}

}  // namespace qlp
