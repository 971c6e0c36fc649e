// The screen as the program draws on it: the text memory, the colours in
// force and the window stack. Text output goes at the cursor in the active
// colours, as the program's screens write it: locate, colour, print, clear.
#pragma once

#include <string_view>

#include "base/settings.h"
#include "platform/platform.h"
#include "screen/window_state.h"

namespace qlp {

struct Console {
    // scheme is the company's colour scheme, read where the prompt rows and
    // notices are drawn; it must outlive the console.
    Console(Platform& platform, const ColourScheme& scheme) : platform(platform), scheme(scheme) {}

    Platform& platform;
    const ColourScheme& scheme;
    ColourPair currentColours{7, 0};
    ColourPair activeColours{7, 0};  // the pair applied to output
    WindowStack windows;

    TextScreen& text() { return platform.screen(); }
    // Sends the text memory to the terminal (the keyboard does it before a wait).
    void present() { platform.present(); }
};

void locate(Console& c, int row, int col);
// Applies a colour pair to the output that follows; currentColours stays.
void colour(Console& c, int fg, int bg);
void colour(Console& c, const ColourPair& pair);
// Applies currentColours.
void applyCurrentColours(Console& c);
// Writes CP437 text at the cursor and moves the cursor on; nothing is
// written past column 80.
void printText(Console& c, std::string_view text);
void printAt(Console& c, int row, int col, std::string_view text);
void printChars(Console& c, int count, char ch);
void clearScreen(Console& c);
void showCursor(Console& c, bool visible);

}  // namespace qlp
