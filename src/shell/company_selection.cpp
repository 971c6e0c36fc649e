#include "shell/company_selection.h"

#include "shell/program.h"

namespace qlp {

// The company step arrives with the company-and-session work; until then the
// flow ends after the session frame.
int openCompany(Program&) { return -1; }
void runUpdateSession(Program&) {}

}  // namespace qlp
