// The function-key line on rows 24 and 25.
#include <string>

#include "base/text_helpers.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"

namespace qlp {

namespace {
constexpr int kKeyRow = 24;
constexpr int kShiftKeyRow = 25;
}  // namespace

void drawFunctionKeyLine(Keyboard& k) {
    FunctionKeySet& keys = k.fkeys;
    const Settings& s = k.settings;
    Console& c = k.console;
    keys.labels[11].clear();
    if (s.f4Allowed == 0) {
        keys.enabled[4] = false;
        keys.enabled[14] = false;
    }
    if (keys.enabled[6]) {
        const std::string label = upperCase(keys.labels[6]);
        if (label == "CUST" && !trimBlanks(s.customerTerm).empty())
            keys.labels[6] = trimBlanks(capitalise(s.customerTerm));
        if (label == "VEND" && !trimBlanks(s.vendorTerm).empty()) keys.labels[6] = trimBlanks(capitalise(s.vendorTerm));
    }
    bool shiftRow = false;
    for (int key = 12; key <= 20; ++key) shiftRow = shiftRow || !trimBlanks(keys.labels[key]).empty();
    if (shiftRow) keys.labels[11] = "Shift \x18";

    const ColourPair title = s.colours.titleLineColours;
    colour(c, title);
    locate(c, kKeyRow, 1);
    std::string row24;
    for (int key = 1; key <= 9; ++key) {
        row24 += "F" + std::to_string(key) + " ";
        row24 += keys.enabled[key] ? padOrCut(keys.labels[key], 4) : std::string(4, ' ');
        row24 += '\xB3';
    }
    const std::string f10 = keys.enabled[10] ? padOrCut(keys.labels[10], 4) : std::string(4, ' ');
    row24 += "F10 " + f10.substr(0, 3);
    printText(c, row24);
    pokeCell(c, 3838, title.fg, title.bg, static_cast<unsigned char>(f10[3]));

    const ColourPair second = shiftRow ? title : ColourPair{0, 0};
    colour(c, second);
    locate(c, kShiftKeyRow, 1);
    std::string row25;
    for (int key = 11; key <= 20; ++key) {
        const bool shown = keys.enabled[key] || key == 11;
        row25 += shown ? centreText(keys.labels[key].substr(0, 7), 7) : std::string(7, ' ');
        if (key < 20) row25 += '\xB3';
    }
    printText(c, row25);
    pokeCell(c, 3998, second.fg, second.bg, ' ');

    locate(c, 1, 1);
    applyCurrentColours(c);
}

}  // namespace qlp
