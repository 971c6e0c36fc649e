// The table rows of the update session: the slot list, code entry with the
// change warning, the TAX TABLE LIST, delete, and the blank-table rule.
#pragma once

#include "session/session_state.h"

namespace qlp {

struct Ui;

void drawSlotRow(Ui& p, int windowRow, int slot);
void redrawSlotList(Ui& p, const UpdateSession& session);
// The first drawing of the list, before the session starts; takes the slots'
// codes into the session.
void drawInitialSlotList(Ui& p, UpdateSession& session);
// One pass of the table-row step; true when the session stays in the table
// rows, false when session.exitKey goes to the session's shared keys.
bool editSlotRow(Ui& p, UpdateSession& session);
// True when a used slot follows an empty one (the notice has been shown).
bool checkBlankTables(Ui& p, const UpdateSession& session);

}  // namespace qlp
