// Company selection and opening of the company's tax table file.
#pragma once

namespace qlp {

struct Ui;

// The CHOOSE A COMPANY picker; false when the user gave up with Esc.
bool chooseCompany(Ui& p);
// True when a session can run: a company chosen and its tables read.
bool openCompany(Ui& p);

}  // namespace qlp
