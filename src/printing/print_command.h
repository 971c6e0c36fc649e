// The PRINT TAX TABLES command that the update session starts with
// Shift-F10: the options screen, then the tax table report, then back to the
// session with its screen and keys as they were.
#pragma once

namespace qlp {

struct Ui;

void printTaxTablesCommand(Ui& p);

}  // namespace qlp
