#include "session/table_entry.h"

#include <string>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "session/session_layout.h"
#include "taxdata/catalogue.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

namespace sl = session_layout;

int slotOfWindowRow(const UpdateSession& session, int windowRow) { return windowRow + session.listTop + 1; }

// The code column shows at most 8 characters of a slot's code.
std::string codeOfName(const std::string& name) { return std::string(fullTableCode(name).substr(0, 8)); }

void blankCodeColumn(Ui& p, int windowRow) {
    colour(p.console, p.settings.colours.fieldColours);
    printAt(p.console, windowRow + sl::kListRowOffset, sl::kCodeCol, std::string(sl::kCodeWidth, ' '));
    applyCurrentColours(p.console);
}

}  // namespace

void drawSlotRow(Ui& p, int windowRow, int slot) {
    if (slot < 1 || slot > kSlotCount) return;
    const int row = windowRow + sl::kListRowOffset;
    colour(p.console, p.settings.colours.fieldColours);
    if (p.settings.extendedLayout) {
        printAt(p.console, row, sl::kSlotLetterCol, std::string(1, static_cast<char>(64 + slot)));
    } else if (slot <= 9) {
        printAt(p.console, row, sl::kSlotNumberCol, " " + std::to_string(slot) + " ");
    } else {
        printAt(p.console, row, sl::kSlotNumberCol, std::to_string(slot));
    }
    const std::string& name = p.taxSet.slots[slot].name;
    // The code column is always repainted whole, so that a shorter code
    // never leaves characters of the previous one behind.
    const std::string code = trimBlanks(name).empty() ? std::string() : codeOfName(name);
    printAt(p.console, row, sl::kCodeCol, padOrCut(code, sl::kCodeWidth));
    printAt(p.console, row, sl::kNameCol, padOrCut(name, sl::kNameWidth));
    applyCurrentColours(p.console);
}

void redrawSlotList(Ui& p, const UpdateSession& session) {
    for (int r = 1; r <= p.settings.listRows && r + session.listTop <= p.settings.lastSlot; ++r)
        drawSlotRow(p, r, slotOfWindowRow(session, r));
}

void drawInitialSlotList(Ui& p, UpdateSession& session) {
    colour(p.console, p.settings.colours.fieldColours);
    printAt(p.console, sl::kAnswerRow, sl::kFederalAnswerCol, "N");
    printAt(p.console, sl::kAnswerRow, sl::kFicaAnswerCol, "N");
    for (int s = 3; s <= kSlotCount; ++s) {
        session.slotCode[s] = codeOfName(p.taxSet.slots[s].name);
        if (s - 2 <= p.settings.listRows) drawSlotRow(p, s - 2, s);
    }
    applyCurrentColours(p.console);
}

bool checkBlankTables(Ui& p, const UpdateSession& session) {
    bool gap = false;
    bool refused = false;
    for (int s = 3; s <= p.settings.lastSlot; ++s) {
        const std::string code = trimBlanks(session.slotCode[s]);
        const TaxTable& slot = p.taxSet.slots[s];
        if (!code.empty()) {
            if (findBuiltInTable(p, code, slot.name).found() && gap) refused = true;
        } else if (slot.name.empty()) {
            gap = true;
        }
    }
    if (refused) {
        messageBox(p, "Tax tables cannot have blank tables in between",
                   "used tables.  Please use the next available table.", kNoticeMode);
    }
    return refused;
}

namespace {

// The entered code goes into the slot: a change of an existing table is
// confirmed first, an unknown code refused, a known one installed unless it
// would leave a blank table before it. Returns the key the row then acts on
// (the answer that lets a change go on: Enter, F10 or "!"), 0 after a refusal.
int applyEntry(Ui& p, UpdateSession& session, int s, const std::string& entered, const std::string& previous, int key) {
    if (tableCodeOf(entered) != tableCodeOf(previous) && !previous.empty()) {
        key = messageBox(p, "Changing an existing table will not automatically",
                         "change any employee cards using that table.", kQuestionMode);
        if (key == keys::kEsc || key == keys::kSpace) {
            drawSlotRow(p, session.listRow, s);
            return 0;
        }
    }
    if (entered == previous) return key;
    session.slotChanged[s] = true;
    const TableFind find = findBuiltInTable(p, entered, "");
    if (find.status == TableLookup::NotFound) {
        messageBox(p, "The tax table name entered does not exist.", "Please select a table from the list.",
                   kNoticeMode);
        return 0;
    }
    if (!find.found()) {
        blankCodeColumn(p, session.listRow);
        return key;
    }
    session.slotCode[s] = entered;
    if (checkBlankTables(p, session)) {
        session.slotCode[s].clear();
        blankCodeColumn(p, session.listRow);
        return 0;
    }
    installBuiltInTable(p, s, find.table);
    // The field shows the installed table's full code when the cursor comes
    // back, not the four letters typed.
    session.slotCode[s] = codeOfName(p.taxSet.slots[s].name);
    drawSlotRow(p, session.listRow, s);
    return key;
}

// Moves through the rows for a navigation key; true when the session stays
// in the table rows.
bool navigateRows(Ui& p, UpdateSession& session, int s, int key) {
    const int lastSlot = p.settings.lastSlot;
    const int listRows = p.settings.listRows;
    switch (key) {
    case keys::kDown:
    case keys::kEnter:
        if (s < lastSlot) {
            if (session.listRow == listRows) {
                if (session.listTop < lastSlot - listRows - 1) ++session.listTop;
                redrawSlotList(p, session);
            } else {
                ++session.listRow;
            }
        }
        return true;
    case keys::kUp:
        if (session.listRow == 1 && session.listTop > 1) {
            --session.listTop;
            redrawSlotList(p, session);
            return true;
        }
        if (session.listRow > 1) --session.listRow;
        return false;
    case keys::kPgDn:
        if (listRows < lastSlot) {
            session.listTop += listRows;
            if (session.listTop > lastSlot - listRows) {
                session.listTop = lastSlot - listRows - 1;
                session.listRow = listRows;
            }
            redrawSlotList(p, session);
        }
        return true;
    case keys::kPgUp:
        session.listTop -= listRows;
        if (session.listTop < 1) {
            session.listTop = 1;
            session.listRow = 1;
            redrawSlotList(p, session);
            return false;
        }
        redrawSlotList(p, session);
        return true;
    case keys::kEnd:
        session.listTop = lastSlot - listRows - 1;
        session.listRow = listRows;
        redrawSlotList(p, session);
        return true;
    default: return false;
    }
}

}  // namespace

bool editSlotRow(Ui& p, UpdateSession& session) {
    const int s = session.listRow + session.listTop + 1;
    session.currentField = s;
    showPrompt(p.console, "Enter the table number.  F6 = list, F10 = Save, Esc = Quit.");

    const std::string old = session.slotCode[s];
    // The catalogue's codes are upper case: letters are taken as such.
    const FieldResult edit = editField(p,
                                       {.row = session.listRow + sl::kListRowOffset,
                                        .col = sl::kCodeCol,
                                        .type = FieldType::Text,
                                        .width = sl::kCodeWidth,
                                        .maxLength = sl::kCodeWidth},
                                       old);
    std::string entered = edit.text;
    int key = edit.exitKey;

    switch (key) {
    case keys::kF1:
        showHelp(p, "QLPTAX", "TABLE");
        session.exitKey = 0;
        return false;
    case keys::kF6: {
        const TablePick pick = pickTaxTable(p);
        key = pick.exitKey;
        // Esc in the list keeps what was typed.
        if (!pick.code.empty() || key != 0) entered = pick.code;
        break;
    }
    case keys::kShiftF3:
        if (messageBox(p, "Press ENTER to delete highlighted table.", "Press ESC to cancel.", kQuestionMode) ==
            keys::kEnter) {
            session.slotCode[s].clear();
            p.taxSet.slots[s].name.clear();
            drawSlotRow(p, session.listRow, s);
            session.slotChanged[s] = true;
            session.exitKey = 0;
            return navigateRows(p, session, s, 0);
        }
        key = 0;
        break;
    default: break;
    }

    key = applyEntry(p, session, s, trimBlanks(entered), trimBlanks(old), key);
    session.exitKey = key;
    return navigateRows(p, session, s, key);
}

}  // namespace qlp
