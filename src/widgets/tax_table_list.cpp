#include "widgets/tax_table_list.h"

#include <algorithm>
#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "input/key_codes.h"
#include "screen/screen_helpers.h"
#include "widgets/list_picker.h"

namespace qlp {

void pickTaxTable(Program& p) {
    SessionState& session = p.session;
    int count = static_cast<int>(p.catalogue.list.size());
    if (session.tableListSelection <= 0) session.tableListSelection = 1;
    showPrompt(p, "Select a tax table.  ESC = Cancel.");
    p.pickerWidth = 70;
    const ColourPair colours = p.settings.colours.listColours;
    int selection = session.tableListSelection;
    pickFromList(p, 5, p.catalogue.list, count, selection, -1, 7, colours.fg, colours.bg, "TAX TABLE LIST", "", 12, 4);
    if (p.lastExitKey == keys::kEsc) {
        p.fieldResult.clear();
        p.lastExitKey = 0;
        return;
    }
    const std::string& chosen = p.catalogue.list.at(static_cast<size_t>(selection - 1));
    p.fieldResult = trimBlanks(chosen.substr(0, chosen.find(':')));
    session.tableListSelection = std::min(selection + 1, count);
    // A table picked with F10 saves the session at once.
    if (p.pickerKey == keys::kF10) p.lastExitKey = keys::kF10;
}

}  // namespace qlp
