// The SET WORKING DATE window: the user changes the working date within the
// current accounting period.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace qlp {

struct Ui;

// Stores an accepted date where the package keeps it; false, after its own
// notice, when it could not.
using WorkingDateStore = std::function<bool(Ui&, int32_t date)>;

// The window; programName shows in the version line. An accepted date is
// handed to store and, once stored, becomes the working date. A date of
// another period is refused (period changes belong to the package's menus).
// The screen, the function keys and the colours are as before when it
// returns; redrawing the title line with the new date is the caller's.
// True when a new date was stored.
bool setWorkingDate(Ui& p, std::string_view programName, const WorkingDateStore& store);

}  // namespace qlp
