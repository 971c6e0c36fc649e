#include "session/update_session.h"

#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "printing/print_command.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "session/session_layout.h"
#include "session/session_save.h"
#include "session/table_entry.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

enum class Next { Loop, SharedKeys };

std::vector<std::string> yesNoTexts() { return {"", "N", "Y"}; }

Next ficaField(Ui& p, UpdateSession& session) {
    session.currentField = 1;
    showPrompt(p.console, "Do you wish to update the fica rates and limits. F10 = Save  ESC = Cancel");
    std::vector<std::string> texts = yesNoTexts();
    const FieldResult answer = editChoice(p, session_layout::kAnswerRow, session_layout::kFicaAnswerCol, "NY", texts,
                                          trimBlanks(session.ficaAnswer));
    session.exitKey = answer.exitKey;
    switch (session.exitKey) {
    case keys::kF1: showHelp(p, "QLPTAX", "FICA"); return Next::Loop;
    case keys::kRight: session.currentField = 2; break;
    case keys::kPgDn: session.exitKey = 0; break;
    default: break;
    }
    session.ficaAnswer = trimBlanks(answer.text);
    return Next::SharedKeys;
}

Next federalField(Ui& p, UpdateSession& session) {
    for (;;) {
        session.currentField = 2;
        enableFkey(p.keyboard, FunctionKey::F7, false);
        enableFkey(p.keyboard, FunctionKey::F8, false);
        drawFunctionKeyLine(p.keyboard);
        showPrompt(p.console, "Do you want to update federal tables.  F10 = Save  ESC = Cancel");
        std::vector<std::string> texts = yesNoTexts();
        const FieldResult choice = editChoice(p, session_layout::kAnswerRow, session_layout::kFederalAnswerCol, "NY",
                                              texts, trimBlanks(session.federalAnswer));
        session.exitKey = choice.exitKey;
        switch (session.exitKey) {
        case keys::kF1: showHelp(p, "QLPTAX", "FED"); return Next::Loop;
        case keys::kLeft: session.currentField = std::max(session.currentField - 1, 1); break;
        case keys::kRight: session.exitKey = keys::kEnter; break;
        case keys::kPgDn: session.exitKey = 0; break;
        default: break;
        }
        const std::string answer = trimBlanks(choice.text);
        if (answer == "Y" || answer == "N") {
            session.federalAnswer = answer;
            return Next::SharedKeys;
        }
        refusalBeep(p.keyboard);
    }
}

bool anySlotChanged(const UpdateSession& session) {
    for (int s = 1; s <= 27; ++s)
        if (session.slotChanged[s]) return true;
    return false;
}

// The keys every field shares; true when the session is left.
bool sharedKeys(Ui& p, UpdateSession& session) {
    const Settings& settings = p.settings;
    switch (session.exitKey) {
    case keys::kEsc:
        if (!anySlotChanged(session)) return true;
        session.exitKey = messageBox(p, "Changes made during this session will be cancelled.",
                                     "Press ENTER to return to DOS, ESC to continue program.", kQuestionMode);
        if (session.exitKey == keys::kEnter || session.exitKey == keys::kSpace) {
            session.exitKey = keys::kEsc;
            return true;
        }
        return false;
    case keys::kF6:
        // A table picked here goes into no row.
        pickTaxTable(p);
        return false;
    case keys::kF10:
        switch (saveSession(p, session)) {
        case SaveResult::Saved: session.exitKey = keys::kF10; return true;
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
        redrawSlotList(p, session);
        return false;
    default: return false;
    }
}

}  // namespace

void setSessionKeys(Ui& p) {
    setFkey(p.keyboard, FunctionKey::F1, true, "Help");
    setFkey(p.keyboard, FunctionKey::F6, true, "List");
    setFkey(p.keyboard, FunctionKey::F9, false, "");
    setFkey(p.keyboard, FunctionKey::F10, true, "Save");
    setFkey(p.keyboard, FunctionKey::ShiftF3, true, "");
    setFkey(p.keyboard, FunctionKey::ShiftF10, true, "");
    drawFunctionKeyLine(p.keyboard);
}

void runUpdateSession(Ui& p, UpdateSession& session) {
    const Settings& settings = p.settings;
    pushWindow(p.console);
    const ColourPair remembered = p.console.currentColours;
    setColours(p.console, settings.colours.fieldColours.fg, settings.colours.fieldColours.bg);
    setSessionKeys(p);
    session.currentField = 1;
    session.listRow = 1;
    session.listTop = 1;

    for (;;) {
        drawFunctionKeyLine(p.keyboard);
        colour(p.console, settings.colours.fieldColours);
        Next next;
        if (session.currentField == kFederalField) {
            next = federalField(p, session);
        } else if (session.currentField >= kFirstSlotField && session.currentField <= settings.lastSlot) {
            next = editSlotRow(p, session) ? Next::Loop : Next::SharedKeys;
        } else {
            next = ficaField(p, session);
        }
        if (next == Next::SharedKeys && sharedKeys(p, session)) break;
    }

    if (session.exitKey != keys::kEsc && session.somethingSaved)
        messageBox(p, "Tax table changes have been recorded in Quillbook",
                   "Plus Payroll.  Press any key to return to DOS.", kNoticeMode);
    popWindow(p.console);
    setColours(p.console, remembered.fg, remembered.bg);
}

}  // namespace qlp
