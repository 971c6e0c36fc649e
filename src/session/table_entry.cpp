#include "session/table_entry.h"

#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "input/key_codes.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "taxdata/catalogue.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"

namespace qlp {

namespace {

int slotOfWindowRow(const Program& p, int windowRow) { return windowRow + p.session.listTop + 1; }

// The code column shows at most 8 characters of a slot's code.
std::string codeOfName(const std::string& name) { return std::string(fullTableCode(name).substr(0, 8)); }

void blankCodeColumn(Program& p, int windowRow) {
    colour(p, p.settings.colours.fieldColours);
    printAt(p, windowRow + 5, 6, std::string(8, ' '));
    applyCurrentColours(p);
}

}  // namespace

void drawSlotRow(Program& p, int windowRow, int slot) {
    if (slot < 1 || slot > kSlotCount) return;
    const int row = windowRow + 5;
    colour(p, p.settings.colours.fieldColours);
    if (p.settings.extendedLayout) {
        printAt(p, row, 3, std::string(1, static_cast<char>(64 + slot)));
    } else if (slot <= 9) {
        printAt(p, row, 2, " " + std::to_string(slot) + " ");
    } else {
        printAt(p, row, 2, std::to_string(slot));
    }
    const std::string& name = p.taxSet.slots[slot].name;
    // The code column is always repainted whole, so that a shorter code
    // never leaves characters of the previous one behind.
    const std::string code = trimBlanks(name).empty() ? std::string() : codeOfName(name);
    printAt(p, row, 6, padOrCut(code, 8));
    printAt(p, row, 16, padOrCut(name, 63));
    applyCurrentColours(p);
}

void redrawSlotList(Program& p) {
    for (int r = 1; r <= p.settings.listRows && r + p.session.listTop <= p.settings.lastSlot; ++r)
        drawSlotRow(p, r, slotOfWindowRow(p, r));
}

void drawInitialSlotList(Program& p) {
    colour(p, p.settings.colours.fieldColours);
    printAt(p, 4, 71, "N");
    printAt(p, 4, 33, "N");
    for (int s = 3; s <= kSlotCount; ++s) {
        p.session.slotCode[s] = codeOfName(p.taxSet.slots[s].name);
        if (s - 2 <= p.settings.listRows) drawSlotRow(p, s - 2, s);
    }
    applyCurrentColours(p);
}

bool checkBlankTables(Program& p) {
    bool gap = false;
    bool refused = false;
    for (int s = 3; s <= p.settings.lastSlot; ++s) {
        const std::string code = trimBlanks(p.session.slotCode[s]);
        const TaxTable& slot = p.taxSet.slots[s];
        if (!code.empty()) {
            if (findBuiltInTable(p, code, slot.name) == kTableFound && gap) refused = true;
        } else if (slot.name.empty()) {
            gap = true;
        }
    }
    if (refused) {
        messageBox(p, "Tax tables cannot have blank tables in between", "used tables.  Please use the next available table.", kNoticeMode);
        p.lastExitKey = 0;
    }
    return refused;
}

bool editSlotRow(Program& p) {
    SessionState& session = p.session;
    const Settings& settings = p.settings;
    const int s = session.listRow + session.listTop + 1;
    session.currentField = s;
    showPrompt(p, "Enter the table number.  F6 = list, F10 = Save, Esc = Quit.");

    const std::string old = session.slotCode[s];
    int width = 8;
    int maxLength = 8;
    // The catalogue's codes are upper case: letters are taken as such.
    editField(p, session.listRow + 5, 6, field_types::kText, width, maxLength, "", old);

    bool deleted = false;
    switch (p.lastExitKey) {
    case keys::kF1:
        showHelp(p, "QLPTAX", "TABLE");
        p.lastExitKey = 0;
        return false;
    case keys::kF6: {
        const std::string typed = p.fieldResult;
        pickTaxTable(p);
        if (p.fieldResult.empty() && p.lastExitKey == 0) p.fieldResult = typed;
        break;
    }
    case keys::kShiftF3:
        messageBox(p, "Press ENTER to delete highlighted table.", "Press ESC to cancel.", kQuestionMode);
        if (p.lastExitKey == keys::kEnter) {
            session.slotCode[s].clear();
            p.taxSet.slots[s].name.clear();
            drawSlotRow(p, session.listRow, s);
            session.slotChanged[s] = true;
            deleted = true;
        }
        p.lastExitKey = 0;
        break;
    default:
        break;
    }

    if (!deleted) {
        const std::string entered = trimBlanks(p.fieldResult);
        const std::string previous = trimBlanks(old);
        bool dropped = false;
        if (tableCodeOf(entered) != tableCodeOf(previous) && !previous.empty()) {
            // The answer that lets the change go on (Enter, F10, "!") is the
            // key the row then acts on.
            messageBox(p, "Changing an existing table will not automatically", "change any employee cards using that table.", kQuestionMode);
            if (p.lastExitKey == keys::kEsc || p.lastExitKey == keys::kSpace) {
                p.lastExitKey = 0;
                drawSlotRow(p, session.listRow, s);
                dropped = true;
            }
        }
        if (!dropped && entered != previous) {
            session.slotChanged[s] = true;
            const int status = findBuiltInTable(p, entered, "");
            if (status == kTableNotFound) {
                messageBox(p, "The tax table name entered does not exist.", "Please select a table from the list.", kNoticeMode);
                p.lastExitKey = 0;
            } else if (status == kTableFound) {
                session.slotCode[s] = entered;
                if (checkBlankTables(p)) {
                    session.slotCode[s].clear();
                    blankCodeColumn(p, session.listRow);
                } else {
                    findBuiltInTable(p, entered, "");
                    loadBuiltInTable(p, s);
                    // The field shows the installed table's full code when
                    // the cursor comes back, not the four letters typed.
                    session.slotCode[s] = codeOfName(p.taxSet.slots[s].name);
                    drawSlotRow(p, session.listRow, s);
                }
            } else {
                blankCodeColumn(p, session.listRow);
            }
        }
    }

    // Navigation.
    const int lastSlot = settings.lastSlot;
    const int listRows = settings.listRows;
    switch (p.lastExitKey) {
    case keys::kDown:
    case keys::kEnter:
        if (s < lastSlot) {
            if (session.listRow == listRows) {
                if (session.listTop < lastSlot - listRows - 1) ++session.listTop;
                redrawSlotList(p);
            } else {
                ++session.listRow;
            }
        }
        return true;
    case keys::kUp:
        if (session.listRow == 1 && session.listTop > 1) {
            --session.listTop;
            redrawSlotList(p);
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
            redrawSlotList(p);
        }
        return true;
    case keys::kPgUp:
        session.listTop -= listRows;
        if (session.listTop < 1) {
            session.listTop = 1;
            session.listRow = 1;
            redrawSlotList(p);
            return false;
        }
        redrawSlotList(p);
        return true;
    case keys::kEnd:
        session.listTop = lastSlot - listRows - 1;
        session.listRow = listRows;
        redrawSlotList(p);
        return true;
    default:
        return false;
    }
}

}  // namespace qlp
