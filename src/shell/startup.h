// Start-up: settings from COMMON.DAT, the slot layout, the system date and
// the version texts.
#pragma once

#include "files/plain_common_file.h"

namespace qlp {

struct Ui;

void initialise(Ui& p);

}  // namespace qlp
