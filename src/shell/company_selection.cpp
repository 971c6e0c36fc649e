#include "shell/company_selection.h"

#include <string>
#include <vector>

#include "base/program_exit.h"
#include "core/file_checks.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/screen_helpers.h"
#include "shell/company_list.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/file_notices.h"
#include "widgets/list_picker.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

bool chooseCompany(Ui& p) {
    CompanyList& companies = p.companies;
    showTitleLine(p);
    drawFunctionKeyLine(p.keyboard);
    showPrompt(p.console, "Choose a company from the list, then press ENTER.  ESC = Return to DOS.");

    std::vector<std::string> names;
    for (int i = 1; i <= companies.companyCount; ++i) names.push_back(companies.companyList[i].name);
    const ColourPair prompt = p.settings.colours.promptColours;
    const PickResult pick = pickFromList(p, names, companies.companyCount,
                                         {.style = PickerStyle::Large,
                                          .selection = companies.currentCompany,
                                          .wordColumn = 1,
                                          .colours = {prompt.bg, prompt.fg},
                                          .title = "CHOOSE A COMPANY"});
    if (pick.exitKey == keys::kEnter && pick.item >= 1 && pick.item <= companies.companyCount) {
        companies.currentCompany = pick.item;
        selectCompany(p, pick.item);
    }
    determineCompanyVersion(p);
    return pick.exitKey != keys::kEsc;
}

bool openCompany(Ui& p) {
    readCompanyList(p);
    if (!chooseCompany(p)) return false;
    showTitleLine(p);
    const std::string taxFile = p.settings.dataPath + "PRTAX.DAT";
    // A folder or a pipe of that name is not a missing file: it is told as
    // what it is, and nothing is opened.
    const DosEntryKind kind = p.files().entryKind(taxFile);
    if (kind == DosEntryKind::Directory || kind == DosEntryKind::Device) {
        messageBox(
            p, kTaxFileUnreadableText,
            taxFile + (kind == DosEntryKind::Directory ? " is a folder" : " is a pipe or a device") + ", not a file.",
            kNoticeMode);
        p.exitStatus = kExitError;
        return false;
    }
    if (!fileExists(p, taxFile)) {
        messageBox(p, "There must be at least one employee card set up for",
                   "this company before transfering your tax tables.", kNoticeMode);
        p.exitStatus = kExitError;
        return false;
    }
    // The readers hold the names trimmed of blanks and tabs.
    if (openCompanyTaxFile(p) != TaxFileStatus::Read) {
        p.exitStatus = kExitError;
        return false;
    }
    buildCatalogueList(p);
    return true;
}

}  // namespace qlp
