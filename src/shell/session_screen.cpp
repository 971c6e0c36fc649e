#include "shell/session_screen.h"

#include <cstdlib>

#include "base/text_helpers.h"
#include "screen/console.h"
#include "session/session_layout.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {
std::string repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }
}  // namespace

std::string taxYearText(const Ui& p) {
    const std::string& date = p.settings.releaseDate;
    const std::string year = date.size() >= 4 ? date.substr(date.size() - 4) : date;
    // The number the characters begin with, as the text stands (atoi's reading).
    return "(" + std::to_string(std::atoi(trimBlanks(year).c_str())) + ")";  // NOLINT(cert-err34-c)
}

void drawSessionScreen(Ui& p) {
    const std::string year = taxYearText(p);

    showTitleLine(p);
    locate(p.console, 2, 1);
    showCursor(p.console, false);
    colour(p.console, p.settings.colours.promptColours);
    printText(p.console, centreText("PAYROLL TAX TABLES", 80));

    colour(p.console, p.settings.colours.frameColours);
    printAt(p.console, session_layout::kFrameTopRow, 1,
            "\xC9" + repeat(40, '\xCD') + "\xCB" + repeat(37, '\xCD') + "\xBB");
    printAt(p.console, session_layout::kAnswerRow, 1,
            "\xBA Update FICA Rates and Limits [ ] " + year + "\xBA Update Federal Tax Tables [ ] " + year + "\xBA");
    printAt(p.console, session_layout::kListFrameRow, 1,
            "\xCC" + repeat(3, '\xCD') + "\xCB" + repeat(8, '\xCD') + "\xCB" + repeat(27, '\xCD') + "\xCA" +
                repeat(37, '\xCD') + "\xB9");
    for (int row = session_layout::kListFrameRow + 1; row < session_layout::kListBottomRow; ++row)
        printAt(p.console, row, 1,
                "\xBA" + repeat(3, ' ') + "\xBA" + repeat(8, ' ') + "\xBA" + repeat(65, ' ') + "\xBA");
    printAt(p.console, session_layout::kListBottomRow, 1,
            "\xC8" + repeat(3, '\xCD') + "\xCA" + repeat(8, '\xCD') + "\xCA" + repeat(65, '\xCD') + "\xBC");
    applyCurrentColours(p.console);
}

}  // namespace qlp
