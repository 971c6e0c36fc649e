// The TAX TABLE LIST: the built-in catalogue list to pick a table from, used
// by the session's table rows and by the print options.
#pragma once

#include <string>

namespace qlp {

struct Ui;

struct TablePick {
    std::string code;  // the chosen table's code (its name before the colon); empty after Esc
    int exitKey = 0;   // 0 after Esc, F10 for a table picked with F10, else ENTER
};

// The list opens on the entry after the last one picked.
TablePick pickTaxTable(Ui& p);

}  // namespace qlp
