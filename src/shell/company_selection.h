// Company selection and opening of the company's tax table file.
#pragma once

namespace qlp {

struct Program;

// The CHOOSE A COMPANY picker; lastExitKey is Esc when the user gave up.
void chooseCompany(Program& p);
// 1 when a session can run; -1 or the reader's negative status otherwise.
int openCompany(Program& p);

}  // namespace qlp
