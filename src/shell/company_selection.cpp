#include "shell/company_selection.h"

#include <string>
#include <vector>

#include "base/program_exit.h"
#include "core/file_checks.h"
#include "core/program.h"
#include "files/company_tax_file.h"
#include "input/key_codes.h"
#include "screen/screen_helpers.h"
#include "shell/company_list.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/list_picker.h"
#include "widgets/message_box.h"

namespace qlp {

void chooseCompany(Program& p) {
    CompanyList& companies = p.companies;
    showTitleLine(p);
    drawFunctionKeyLine(p);
    showPrompt(p, "Choose a company from the list, then press ENTER.  ESC = Return to DOS.");

    std::vector<std::string> names;
    for (int i = 1; i <= companies.companyCount; ++i) names.push_back(companies.companyList[i].name);
    int count = companies.companyCount;
    int selection = companies.currentCompany;
    const ColourPair prompt = p.settings.colours.promptColours;
    pickFromList(p, 2, names, count, selection, 0, 1, prompt.bg, prompt.fg, "CHOOSE A COMPANY", "", 0, 0);
    if (p.lastExitKey == keys::kEnter && selection >= 1 && selection <= companies.companyCount) {
        companies.currentCompany = selection;
        selectCompany(p, selection);
    }
    if (p.lastExitKey != keys::kEsc) p.lastExitKey = 0;
    determineCompanyVersion(p);
}

int openCompany(Program& p) {
    readCompanyList(p);
    chooseCompany(p);
    if (p.lastExitKey == keys::kEsc) return -1;
    showTitleLine(p);
    if (!fileExists(p, p.settings.dataPath + "PRTAX.DAT")) {
        messageBox(p, "There must be at least one employee card set up for", "this company before transfering your tax tables.", kNoticeMode);
        p.exitStatus = kExitError;
        return -1;
    }
    // The readers hold the names trimmed of blanks and tabs.
    const int status = p.taxSet.version == TaxFileVersion::V26 ? readTaxFileV26(p) : readTaxFileV25(p);
    if (status < 0) {
        p.exitStatus = kExitError;
        return status;
    }
    buildCatalogueList(p);
    return 1;
}

}  // namespace qlp
