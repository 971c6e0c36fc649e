#include "widgets/working_date_window.h"

#include <cmath>
#include <string>

#include "core/working_date.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// The bounds of a period; a period number outside the table has none.
int32_t periodStartOf(const Settings& s, int period) { return period >= 0 && period <= 16 ? s.periodStart[period] : 0; }
int32_t periodEndOf(const Settings& s, int period) { return period >= 0 && period <= 16 ? s.periodEnd[period] : 0; }

}  // namespace

bool setWorkingDate(Ui& p, std::string_view programName, const WorkingDateStore& store) {
    const Settings& s = p.settings;
    pushKeysClearing(p.keyboard, FunctionKey::F2);
    pushWindow(p.console);
    setFkey(p.keyboard, FunctionKey::F10, true, "Save");
    drawFunctionKeyLine(p.keyboard);

    const ColourPair remembered = p.console.currentColours;
    const ColourPair prompt = s.colours.promptColours;
    p.console.currentColours = ColourPair{prompt.bg, prompt.fg};
    applyCurrentColours(p.console);
    drawShadowBox(p.console, {.left = 20, .right = 61, .top = 8, .bottom = 17, .colours = p.console.currentColours});
    printAt(p.console, 9, 33, "SET WORKING DATE");

    const int32_t candidate = s.workingDate;
    const int period = s.currentPeriod;
    bool stored = false;
    while (!stored) {
        applyCurrentColours(p.console);
        printAt(p.console, 11, 22, "WORKING DATE:      " + dateText(candidate));
        printAt(p.console, 13, 22,
                "CURRENT PERIOD:    " + dateText(periodStartOf(s, period)) + " - " + dateText(periodEndOf(s, period)));
        printAt(p.console, 15, 22, "SOFTWARE VERSION:  " + std::string(programName) + " 2.06H.02");
        showPrompt(p.console, "Enter a date in the current period. Change periods from any menu. ESC = Cancel.");
        const FieldResult entry = editField(
            p, {.row = 11, .col = 41, .type = FieldType::Date, .width = 8, .maxLength = 6}, std::to_string(candidate));

        const int key = entry.exitKey;
        if (key == keys::kF1) {
            showHelp(p, "GENERAL", "POPDATE");
        } else if (key == keys::kF10 || key == keys::kEnter) {
            const int32_t date = static_cast<int32_t>(std::lround(entry.amount));
            if (periodOfDate(p, date) != s.currentPeriod) {
                messageBox(p,
                           "Please enter a date between " + dateText(periodStartOf(s, s.currentPeriod)) + " and " +
                               dateText(periodEndOf(s, s.currentPeriod)) + ".",
                           "To change periods, go back to menu.", kNoticeMode);
            } else if (store(p, date)) {
                p.settings.workingDate = date;
                stored = true;
            }
        } else if (key == keys::kEsc) {
            break;
        }
    }

    popKeys(p.keyboard);
    popWindow(p.console);
    p.console.currentColours = remembered;
    applyCurrentColours(p.console);
    return stored;
}

}  // namespace qlp
