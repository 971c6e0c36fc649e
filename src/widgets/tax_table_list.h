// The TAX TABLE LIST: the built-in catalogue list to pick a table from, used
// by the session's table rows and by the print options.
#pragma once

namespace qlp {

struct Program;

// fieldResult is the chosen table's code (its name before the colon) or
// empty after Esc (lastExitKey 0 then). A table picked with F10 leaves
// lastExitKey F10. The list opens on the entry after the last one picked.
void pickTaxTable(Program& p);

}  // namespace qlp
