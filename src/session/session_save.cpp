#include "session/session_save.h"

#include <string>

#include "base/text_helpers.h"
#include "files/company_tax_file.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "session/table_entry.h"
#include "taxdata/catalogue.h"
#include "widgets/file_notices.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

SaveResult saveSession(Ui& p, UpdateSession& session) {
    TaxTableSet& set = p.taxSet;
    if (checkBlankTables(p, session)) return SaveResult::Refused;

    showPrompt(p.console, "Saving changes to the tax table");
    pushWindow(p.console);
    session.somethingSaved = false;

    if (trimBlanks(session.ficaAnswer) == "Y") {
        loadBuiltInFica(p);
        session.somethingSaved = true;
    }
    if (trimBlanks(session.federalAnswer) == "Y") {
        installBuiltInTable(p, 1, federalTable(p, 1));
        installBuiltInTable(p, 2, federalTable(p, 2));
        session.somethingSaved = true;
    }
    for (int s = 3; s <= p.settings.lastSlot; ++s) {
        const std::string code = trimBlanks(session.slotCode[s]);
        if (!code.empty() && session.slotChanged[s]) {
            // The table went in when its code was entered.
            if (findBuiltInTable(p, code, set.slots[s].name).found()) session.somethingSaved = true;
        } else if (trimBlanks(set.slots[s].name).empty()) {
            clearSlot(set, s);
        }
    }
    // The count covers the slots this layout offers: the payroll program of a
    // 9-slot installation reads no more than 9 tables. Tables a file holds
    // above them are neither counted nor rewritten, so their bytes stay.
    set.tableCount = p.settings.lastSlot;
    while (set.tableCount >= 3 && trimBlanks(set.slots[set.tableCount].name).empty()) --set.tableCount;

    // A failed write leaves the file as it was and the changes in memory:
    // ENTER or F10 writes again (once the user has made room, say), ESC goes
    // back to the session.
    for (;;) {
        const TaxFileWrite write = writeCompanyTaxFile(p);
        const int error = write.error;
        if (error == 0) break;
        if (error == kTaxFileChanged) {
            // Writing again would undo the other program's change: the session
            // goes on with its changes, and only a fresh run can save them.
            messageBox(p, kTaxFileChangedLine1, kTaxFileChangedLine2, kNoticeMode);
            popWindow(p.console);
            return SaveResult::Failed;
        }
        const int key = messageBox(p, "Tax tables NOT saved: " + writeFailureReason(error, write.newFileRefused) + ".",
                                   "PRTAX.DAT is unchanged (error " + std::to_string(error) + ").  Try the save again?",
                                   kQuestionMode);
        if (key != keys::kEnter && key != keys::kF10) {
            popWindow(p.console);
            return SaveResult::Failed;
        }
    }
    return SaveResult::Saved;
}

}  // namespace qlp
