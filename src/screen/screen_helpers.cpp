#include "screen/screen_helpers.h"

#include "base/text_helpers.h"
#include "screen/console.h"

namespace qlp {

namespace {
void showLine(Console& c, int row, std::string_view text) {
    colour(c, c.scheme.promptColours);
    showCursor(c, false);
    printAt(c, row, 1, centreText(text, 80));
    applyCurrentColours(c);
    locate(c, 1, 1);
}
}  // namespace

void showPrompt(Console& c, std::string_view text) { showLine(c, kPromptRow, text); }

void showStatusText(Console& c, std::string_view text) { showLine(c, kStatusRow, text); }

void pokeCell(Console& c, int offset, int fg, int bg, unsigned char ch) {
    if (offset < 0 || offset + 1 >= TextScreen::kBytes) return;
    uint8_t* memory = c.text().memory();
    memory[offset] = ch;
    memory[offset + 1] = static_cast<uint8_t>(16 * bg + fg);
}

}  // namespace qlp
