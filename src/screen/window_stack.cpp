#include "screen/window_stack.h"

#include <cstring>
#include <string>

#include "base/text_helpers.h"
#include "screen/console.h"

namespace qlp {

namespace {
constexpr int kSlots = 4;

void nestingError(Console& c, int depth) {
    std::string number = depth < 0 ? std::to_string(depth) : " " + std::to_string(depth);
    printAt(c, 12, 20, " ***  ERROR! - WINDOW NESTING DEPTH" + number + "  ***");
}
}  // namespace

void pushWindow(Console& c) {
    WindowStack& stack = c.windows;
    if (stack.windowDepth > kSlots - 1 || stack.windowDepth < 0) {
        nestingError(c, stack.windowDepth);
        ++stack.windowDepth;
        return;
    }
    std::memcpy(stack.saved.data() + TextScreen::kBytes * stack.windowDepth, c.text().memory(), TextScreen::kBytes);
    ++stack.windowDepth;
}

void popWindow(Console& c) {
    WindowStack& stack = c.windows;
    --stack.windowDepth;
    if (stack.windowDepth > kSlots - 1 || stack.windowDepth < 0) {
        nestingError(c, stack.windowDepth);
        return;
    }
    std::memcpy(c.text().memory(), stack.saved.data() + TextScreen::kBytes * stack.windowDepth, TextScreen::kBytes);
}

void drawBox(Console& c, int left, int right, int top, int bottom) {
    if (right <= left || bottom <= top) return;
    const int w = right - left - 1;
    locate(c, top, left);
    printText(c, "\xC9" + std::string(static_cast<size_t>(w), '\xCD') + "\xBB");
    for (int row = top + 1; row < bottom; ++row) {
        locate(c, row, left);
        printText(c, "\xBA" + std::string(static_cast<size_t>(w), ' ') + "\xBA");
    }
    locate(c, bottom, left);
    printText(c, "\xC8" + std::string(static_cast<size_t>(w), '\xCD') + "\xBC");
}

void drawShadowBox(Console& c, const ShadowBox& box) {
    const int shadow = box.shadow == Shadow::Wide ? 2 : (box.shadow == Shadow::Narrow ? 1 : 0);
    if (shadow > 0) {
        colour(c, 0, 0);
        for (int row = box.top + 1; row <= box.bottom + 1; ++row) {
            locate(c, row, box.left - shadow);
            printChars(c, box.right - box.left + 1, ' ');
        }
    }
    colour(c, box.colours);
    drawBox(c, box.left, box.right, box.top, box.bottom);
}

void setColours(Console& c, int fg, int bg) {
    c.currentColours = ColourPair{fg, bg};
    colour(c, fg, bg);
}

void showBusyNotice(Console& c, std::string_view text) {
    const ColourPair prompt = c.scheme.promptColours;
    colour(c, 0, 0);
    drawBox(c, 14, 62, 11, 13);
    colour(c, prompt.bg, prompt.fg);
    drawBox(c, 16, 64, 10, 12);
    printAt(c, 11, 17, centreText(text, 47));
    c.present();
}

}  // namespace qlp
