// The window stack (four saved copies of the whole text screen), boxes with
// and without shadow, the colour setter and the busy notice.
#pragma once

#include <string_view>

#include "core/window_state.h"

namespace qlp {

struct Program;

void pushWindow(Program& p);
void popWindow(Program& p);
void drawBox(Program& p, int left, int right, int top, int bottom);
void drawShadowBox(Program& p, int style, int left, int right, int top, int bottom, int fg, int bg);
void setColours(Program& p, int fg, int bg);
void showBusyNotice(Program& p, std::string_view text);

}  // namespace qlp
