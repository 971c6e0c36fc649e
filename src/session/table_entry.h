// The table rows of the update session: the slot list, code entry with the
// change warning, the TAX TABLE LIST, delete, and the blank-table rule.
#pragma once

namespace qlp {

struct Program;

void drawSlotRow(Program& p, int windowRow, int slot);
void redrawSlotList(Program& p);
// The first drawing of the list, before the session starts.
void drawInitialSlotList(Program& p);
// One pass of the table-row step; true when the session stays in the table
// rows, false when lastExitKey goes to the session's shared keys.
bool editSlotRow(Program& p);
// True when a used slot follows an empty one (the notice has been shown).
bool checkBlankTables(Program& p);

}  // namespace qlp
