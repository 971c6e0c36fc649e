#include "widgets/working_date_window.h"

#include <cmath>
#include <string>

#include "core/program.h"
#include "core/working_date.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"

namespace qlp {

namespace {

// The bounds of a period; a period number outside the table has none.
int32_t periodStartOf(const Settings& s, int period) { return period >= 0 && period <= 16 ? s.periodStart[period] : 0; }
int32_t periodEndOf(const Settings& s, int period) { return period >= 0 && period <= 16 ? s.periodEnd[period] : 0; }

}  // namespace

void setWorkingDate(Program& p, std::string_view programName, const WorkingDateStore& store) {
    const Settings& s = p.settings;
    fkeyStack(p, 3);
    pushWindow(p);
    setFkey(p, 10, true, "Save");
    drawFunctionKeyLine(p);

    const ColourPair remembered = p.currentColours;
    const ColourPair prompt = s.colours.promptColours;
    p.currentColours = ColourPair{prompt.bg, prompt.fg};
    applyCurrentColours(p);
    drawShadowBox(p, 2, 20, 61, 8, 17, p.currentColours.fg, p.currentColours.bg);
    printAt(p, 9, 33, "SET WORKING DATE");

    const int32_t candidate = s.workingDate;
    const int period = s.currentPeriod;
    for (;;) {
        applyCurrentColours(p);
        printAt(p, 11, 22, "WORKING DATE:      " + dateText(candidate));
        printAt(p, 13, 22, "CURRENT PERIOD:    " + dateText(periodStartOf(s, period)) + " - " + dateText(periodEndOf(s, period)));
        printAt(p, 15, 22, "SOFTWARE VERSION:  " + std::string(programName) + " 2.06H.02");
        showPrompt(p, "Enter a date in the current period. Change periods from any menu. ESC = Cancel.");
        int width = 8;
        int maxLength = 6;
        editField(p, 11, 41, field_types::kDate, width, maxLength, "", std::to_string(candidate));

        const int key = p.lastExitKey;
        if (key == keys::kF1) {
            showHelp(p, "GENERAL", "POPDATE");
        } else if (key == keys::kF10 || key == keys::kEnter) {
            const int32_t date = static_cast<int32_t>(std::lround(p.fieldAmount));
            if (periodOfDate(p, date) != s.currentPeriod) {
                messageBox(p, "Please enter a date between " + dateText(periodStartOf(s, s.currentPeriod)) + " and " +
                                  dateText(periodEndOf(s, s.currentPeriod)) + ".",
                           "To change periods, go back to menu.", kNoticeMode);
            } else if (store(p, date)) {
                p.settings.workingDate = date;
                break;
            }
        } else if (key == keys::kEsc) {
            break;
        }
    }

    fkeyStack(p, 1);
    popWindow(p);
    p.currentColours = remembered;
    applyCurrentColours(p);
}

}  // namespace qlp
