// Company selection and opening of the company's tax table file.
#pragma once

namespace qlp {

struct Ui;

// The CHOOSE A COMPANY picker; false when the user gave up with Esc.
bool chooseCompany(Ui& p);
// 1 when a session can run; -1 or the reader's negative status otherwise.
int openCompany(Ui& p);

}  // namespace qlp
