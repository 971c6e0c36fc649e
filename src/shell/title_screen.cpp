#include "shell/title_screen.h"

#include <array>

#include "base/program_exit.h"
#include "base/text_helpers.h"
#include "screen/console.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

struct TitlePalette {
    int background, logo, accent, picture, text, black;
};

// A ledger with a quill: 32 columns a line, the first line blank.
constexpr std::array<const char*, 6> kPicture = {
    "                                ",
    "  \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF     /  ",
    "  \xB3 FEDERAL   2,450.00 \xB3    /   ",
    "  \xB3 FICA       7.650 % \xB3   /    ",
    "  \xB3 STATE    ########  \xB3  /     ",
    "  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 /      ",
};

int titleColumn(size_t length) { return roundHalfEven((80.0 - static_cast<double>(length)) / 2.0) + 2; }

}  // namespace

std::string optionTextOf(std::string_view commandTail) {
    std::string text = trimBlanks(upperCase(commandTail));
    if (text.size() > 8) text = text.substr(text.size() - 8);
    return trimBlanks(text);
}

void showTitleScreen(Ui& p) {
    p.optionText = optionTextOf(p.commandTail);
    ColourScheme& scheme = p.settings.colours;
    const bool tailNamesColours = p.optionText == "/M" || p.optionText == "/C";
    const std::string& colours = tailNamesColours ? p.optionText : p.configuredColours;
    if (colours == "/M") scheme = ColourScheme::monochrome();
    if (colours == "/C") scheme = ColourScheme::colour();
    if (p.optionText == "/NOPIC") return;

    const bool mono = scheme.displayType == 0 || scheme.displayType == 1;
    const TitlePalette palette = mono ? TitlePalette{0, 15, 7, 7, 7, 0} : TitlePalette{1, 14, 4, 2, 7, 0};

    colour(p.console, palette.logo, palette.background);
    clearScreen(p.console);
    printAt(p.console, 2, 4, "quillbook");
    colour(p.console, palette.accent, palette.background);
    printText(p.console, " plus");
    colour(p.console, palette.logo, palette.background);
    printAt(p.console, 3, 1, std::string(18, '\xC4'));

    const std::string bar(57, '\xDB');
    const std::string side = std::string(2, '\xDB') + std::string(53, ' ') + std::string(2, '\xDB');
    printAt(p.console, 5, 13, bar);
    for (int row = 6; row <= 21; ++row) printAt(p.console, row, 13, side);
    printAt(p.console, 21, 13, bar);

    for (size_t line = 0; line < kPicture.size(); ++line) {
        colour(p.console, palette.picture, palette.black);
        printAt(p.console, 2 + static_cast<int>(line), 25, "\xF8");
        colour(p.console, palette.black, palette.picture);
        printText(p.console, std::string(kPicture[line]).substr(0, 32));
    }

    colour(p.console, palette.text, palette.background);
    printAt(p.console, 11, 35, "Quillbook Plus");
    const std::string title = "Payroll Tax Tables";
    printAt(p.console, 13, titleColumn(title.size()), title);
    printAt(p.console, 15, titleColumn(p.settings.releaseDate.size()), p.settings.releaseDate);
    printAt(p.console, 23, 12,
            "V" + p.settings.programVersion + "   Withholding tables of " + p.settings.releaseDate +
                " for Linux terminals");
    printAt(p.console, 24, 32, "Press ENTER to begin.");
    showCursor(p.console, false);
}

void waitToBegin(Ui& p) {
    if (p.optionText == "/NOPIC") return;
    p.platform.present();
    while (!p.platform.waitForKey(-1)) {}
    const RawKey key = p.platform.readRawKey();
    if (key.ch == 27) {
        colour(p.console, 7, 0);
        clearScreen(p.console);
        throw ProgramExit{kExitDone, {"Program cancelled by user", ""}};
    }
}

}  // namespace qlp
