// The list picker: a framed list with a moving highlight and type-ahead
// search, drawn over the screen and removed when it returns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qlp {

struct Program;

// Shows items 1..itemCount (item k is items[k - 1]) and lets the user pick
// one. selection is the item highlighted first and, on return, the item
// chosen. Results: p.fieldResult (the item's text), p.fieldAmount (its
// number) and p.lastExitKey (13 for ENTER or F10, 27 for ESC). Style 5 takes
// its width from p.pickerWidth. The screen, the function keys 2..20, the F8
// label and upperCaseKeys are as before when it returns.
void pickFromList(Program& p, int style, const std::vector<std::string>& items, int itemCount, int& selection, int centre,
                  int wordColumn, int fg, int bg, std::string_view title, std::string_view footer, int row, int col);

}  // namespace qlp
