// The window stack (four saved copies of the whole text screen), boxes with
// and without shadow, the colour setter and the busy notice.
#pragma once

#include <string_view>

#include "base/settings.h"

namespace qlp {

struct Console;

// The shadow a box casts to its lower left: none, one column or two.
enum class Shadow { None, Narrow, Wide };

struct ShadowBox {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    ColourPair colours;
    Shadow shadow = Shadow::Wide;
};

void pushWindow(Console& c);
void popWindow(Console& c);
void drawBox(Console& c, int left, int right, int top, int bottom);
void drawShadowBox(Console& c, const ShadowBox& box);
// Sets currentColours and applies them.
void setColours(Console& c, int fg, int bg);
void showBusyNotice(Console& c, std::string_view text);

}  // namespace qlp
