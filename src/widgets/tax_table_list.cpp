#include "widgets/tax_table_list.h"

#include <algorithm>
#include <string>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "screen/screen_helpers.h"
#include "widgets/list_picker.h"
#include "widgets/ui.h"

namespace qlp {

TablePick pickTaxTable(Ui& p) {
    const int count = static_cast<int>(p.catalogue.list.size());
    if (p.tableListSelection <= 0) p.tableListSelection = 1;
    showPrompt(p.console, "Select a tax table.  ESC = Cancel.");
    const PickResult pick = pickFromList(p, p.catalogue.list, count,
                                         {.style = PickerStyle::Sized,
                                          .width = 70,
                                          .selection = p.tableListSelection,
                                          .centre = true,
                                          .wordColumn = 7,
                                          .colours = p.settings.colours.listColours,
                                          .title = "TAX TABLE LIST",
                                          .footer = "",
                                          .row = 12,
                                          .col = 4});
    if (pick.exitKey == keys::kEsc) return TablePick{};
    const std::string& chosen = p.catalogue.list.at(static_cast<size_t>(pick.item - 1));
    p.tableListSelection = std::min(pick.item + 1, count);
    // A table picked with F10 saves the session at once.
    return TablePick{.code = trimBlanks(chosen.substr(0, chosen.find(':'))),
                     .exitKey = pick.byF10 ? keys::kF10 : keys::kEnter};
}

}  // namespace qlp
