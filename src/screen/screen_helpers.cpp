#include "screen/screen_helpers.h"

#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "screen/console.h"

namespace qlp {

namespace {
void showLine(Program& p, int row, std::string_view text) {
    colour(p, p.settings.colours.promptColours);
    showCursor(p, false);
    printAt(p, row, 1, centreText(text, 80));
    applyCurrentColours(p);
    locate(p, 1, 1);
}
}  // namespace

void showPrompt(Program& p, std::string_view text) { showLine(p, 23, text); }

void showStatusText(Program& p, std::string_view text) { showLine(p, 2, text); }

void drawFunctionKeyLine(Program& p) {
    FunctionKeySet& keys = p.keyboard.fkeys;
    const Settings& s = p.settings;
    keys.labels[11].clear();
    if (s.f4Allowed == 0) {
        keys.enabled[4] = 0;
        keys.enabled[14] = 0;
    }
    if (keys.enabled[6] != 0) {
        const std::string label = upperCase(keys.labels[6]);
        if (label == "CUST" && !trimBlanks(s.customerTerm).empty()) keys.labels[6] = trimBlanks(capitalise(s.customerTerm));
        if (label == "VEND" && !trimBlanks(s.vendorTerm).empty()) keys.labels[6] = trimBlanks(capitalise(s.vendorTerm));
    }
    bool shiftRow = false;
    for (int key = 12; key <= 20; ++key) shiftRow = shiftRow || !trimBlanks(keys.labels[key]).empty();
    if (shiftRow) keys.labels[11] = "Shift \x18";

    const ColourPair title = s.colours.titleLineColours;
    colour(p, title);
    locate(p, 24, 1);
    std::string row24;
    for (int key = 1; key <= 9; ++key) {
        row24 += "F" + std::to_string(key) + " ";
        row24 += keys.enabled[key] != 0 ? padOrCut(keys.labels[key], 4) : std::string(4, ' ');
        row24 += '\xB3';
    }
    const std::string f10 = keys.enabled[10] != 0 ? padOrCut(keys.labels[10], 4) : std::string(4, ' ');
    row24 += "F10 " + f10.substr(0, 3);
    printText(p, row24);
    pokeCell(p, 3838, title.fg, title.bg, static_cast<unsigned char>(f10[3]));

    const ColourPair second = shiftRow ? title : ColourPair{0, 0};
    colour(p, second);
    locate(p, 25, 1);
    std::string row25;
    for (int key = 11; key <= 20; ++key) {
        const bool shown = keys.enabled[key] != 0 || key == 11;
        row25 += shown ? centreText(keys.labels[key].substr(0, 7), 7) : std::string(7, ' ');
        if (key < 20) row25 += '\xB3';
    }
    printText(p, row25);
    pokeCell(p, 3998, second.fg, second.bg, ' ');

    locate(p, 1, 1);
    applyCurrentColours(p);
}

void pokeCell(Program& p, int offset, int fg, int bg, unsigned char ch) {
    if (offset < 0 || offset + 1 >= TextScreen::kBytes) return;
    uint8_t* memory = p.screen().memory();
    memory[offset] = ch;
    memory[offset + 1] = static_cast<uint8_t>(16 * bg + fg);
}

}  // namespace qlp
