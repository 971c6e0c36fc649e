// The text screen as a picture: the 4000 bytes of text memory drawn as an SVG
// image in the 16 colours of the PC's text mode, with the code page 437
// glyphs. Line and block characters are drawn as shapes, so that they join
// whatever font the viewer has; the other characters are text on a grid.
#pragma once

#include <string>

#include "platform/text_screen.h"

namespace qlp {

// The colour of a text-mode colour number 0 to 15 as "#rrggbb".
std::string textModeColour(int colour);

// An SVG document of the whole screen, 9 x 18 units per cell (720 x 450),
// the cursor drawn as an underline when it is visible.
std::string screenToSvg(const TextScreen& screen, const std::string& title = "");

}  // namespace qlp
