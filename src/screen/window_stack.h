// The window stack (four saved copies of the whole text screen), boxes with
// and without shadow, the colour setter and the busy notice.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_screen.h"

namespace qlp {

struct Program;

struct WindowStack {
    std::array<uint8_t, 4 * TextScreen::kBytes> saved{};
    int windowDepth = 0;
};

void pushWindow(Program& p);
void popWindow(Program& p);
void drawBox(Program& p, int left, int right, int top, int bottom);
void drawShadowBox(Program& p, int style, int left, int right, int top, int bottom, int fg, int bg);
void setColours(Program& p, int fg, int bg);
void showBusyNotice(Program& p, std::string_view text);

}  // namespace qlp
