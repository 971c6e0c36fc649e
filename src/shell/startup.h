// Start-up: settings from COMMON.DAT, the slot layout, the system date and
// the version texts.
#pragma once

namespace qlp {

struct Ui;

void initialise(Ui& p);

}  // namespace qlp
