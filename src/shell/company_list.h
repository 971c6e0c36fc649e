// The package's company list (CONTROL.DAT) and the layout check of the
// chosen company's PRTAX.DAT.
#pragma once

#include "core/company_state.h"

namespace qlp {

struct Ui;

// Reads CONTROL.DAT from the current directory into p.companies. While the
// file cannot be opened or read the user sees why and can retry (ENTER) or
// end the program (ESC). At most 99 companies; only whole records count.
void readCompanyList(Ui& p);

// Takes company index (1..companyCount) as the one to open: its name and
// its data path (trimmed of blanks, tabs and NULs) replace the start-up ones.
void selectCompany(Ui& p, int index);

// Sets p.taxSet.version from the first 9 bytes of dataPath + "PRTAX.DAT":
// V26 for the marker "PRTAX.V26" in any letter case, V25 otherwise (also when
// the file is missing, short or unreadable; it is never created). V25 resets
// p.reportOutput to its defaults.
void determineCompanyVersion(Ui& p);

}  // namespace qlp
