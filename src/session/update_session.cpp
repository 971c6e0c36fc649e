#include "session/update_session.h"

#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "core/program.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "report/print_command.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "session/session_save.h"
#include "session/table_entry.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"

namespace qlp {

namespace {

enum class Next { Loop, SharedKeys };

std::vector<std::string> yesNoTexts() { return {"", "N", "Y"}; }

Next ficaField(Program& p) {
    SessionState& session = p.session;
    session.currentField = 1;
    showPrompt(p, "Do you wish to update the fica rates and limits. F10 = Save  ESC = Cancel");
    std::vector<std::string> texts = yesNoTexts();
    editChoice(p, 4, 33, "NY", texts, trimBlanks(session.ficaAnswer));
    switch (p.lastExitKey) {
    case keys::kF1:
        showHelp(p, "QLPTAX", "FICA");
        return Next::Loop;
    case keys::kRight: session.currentField = 2; break;
    case keys::kPgDn: p.lastExitKey = 0; break;
    default: break;
    }
    session.ficaAnswer = trimBlanks(p.fieldResult);
    return Next::SharedKeys;
}

Next federalField(Program& p) {
    SessionState& session = p.session;
    for (;;) {
        session.currentField = 2;
        enableFkey(p, 7, false);
        enableFkey(p, 8, false);
        drawFunctionKeyLine(p);
        showPrompt(p, "Do you want to update federal tables.  F10 = Save  ESC = Cancel");
        std::vector<std::string> texts = yesNoTexts();
        editChoice(p, 4, 71, "NY", texts, trimBlanks(session.federalAnswer));
        switch (p.lastExitKey) {
        case keys::kF1:
            showHelp(p, "QLPTAX", "FED");
            return Next::Loop;
        case keys::kLeft: session.currentField = std::max(session.currentField - 1, 1); break;
        case keys::kRight: p.lastExitKey = keys::kEnter; break;
        case keys::kPgDn: p.lastExitKey = 0; break;
        default: break;
        }
        const std::string answer = trimBlanks(p.fieldResult);
        if (answer == "Y" || answer == "N") {
            session.federalAnswer = answer;
            return Next::SharedKeys;
        }
        beep(p, 1, 1500);
    }
}

bool anySlotChanged(const Program& p) {
    for (int s = 1; s <= 27; ++s)
        if (p.session.slotChanged[s]) return true;
    return false;
}

// The keys every field shares; true when the session is left.
bool sharedKeys(Program& p) {
    SessionState& session = p.session;
    const Settings& settings = p.settings;
    switch (p.lastExitKey) {
    case keys::kEsc:
        if (!anySlotChanged(p)) return true;
        messageBox(p, "Changes made during this session will be cancelled.", "Press ENTER to return to DOS, ESC to continue program.", kQuestionMode);
        if (p.lastExitKey == keys::kEnter || p.lastExitKey == keys::kSpace) {
            p.lastExitKey = keys::kEsc;
            return true;
        }
        return false;
    case keys::kF6:
        pickTaxTable(p);
        return false;
    case keys::kF10:
        switch (saveSession(p)) {
        case SaveResult::Saved:
            p.lastExitKey = keys::kF10;
            return true;
        case SaveResult::Refused:
        case SaveResult::Failed: return false;
        }
        return false;
    case keys::kShiftF10:
        printTaxTablesCommand(p);
        setSessionKeys(p);
        return false;
    case keys::kUp:
    case keys::kBackspace: session.currentField = std::max(session.currentField - 1, 1); return false;
    case keys::kDown:
    case keys::kEnter: session.currentField = std::min(session.currentField + 1, settings.lastSlot); return false;
    case keys::kHome: session.currentField = 1; return false;
    case keys::kEnd:
        session.listTop = settings.lastSlot - settings.listRows - 1;
        session.listRow = settings.listRows;
        redrawSlotList(p);
        return false;
    default: return false;
    }
}

}  // namespace

void setSessionKeys(Program& p) {
    setFkey(p, 1, true, "Help");
    setFkey(p, 6, true, "List");
    setFkey(p, 9, false, "");
    setFkey(p, 10, true, "Save");
    setFkey(p, 13, true, "");
    setFkey(p, 20, true, "");
    drawFunctionKeyLine(p);
}

void runUpdateSession(Program& p) {
    SessionState& session = p.session;
    const Settings& settings = p.settings;
    pushWindow(p);
    const ColourPair remembered = p.currentColours;
    setColours(p, settings.colours.fieldColours.fg, settings.colours.fieldColours.bg);
    setSessionKeys(p);
    session.currentField = 1;
    session.listRow = 1;
    session.listTop = 1;

    for (;;) {
        drawFunctionKeyLine(p);
        colour(p, settings.colours.fieldColours);
        Next next;
        if (session.currentField == 2) {
            next = federalField(p);
        } else if (session.currentField >= 3 && session.currentField <= settings.lastSlot) {
            next = editSlotRow(p) ? Next::Loop : Next::SharedKeys;
        } else {
            next = ficaField(p);
        }
        if (next == Next::SharedKeys && sharedKeys(p)) break;
    }

    if (p.lastExitKey != keys::kEsc && session.somethingSaved)
        messageBox(p, "Tax table changes have been recorded in Quillbook", "Plus Payroll.  Press any key to return to DOS.", kNoticeMode);
    p.lastExitKey = 0;
    popWindow(p);
    setColours(p, remembered.fg, remembered.bg);
}

}  // namespace qlp
