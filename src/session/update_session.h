// The update session: the FICA and federal questions, the shared keys, and
// the session's main loop.
#pragma once

#include "session/session_state.h"

namespace qlp {

struct Ui;

void setSessionKeys(Ui& p);
// Runs the session; returns after a save or when the user left with Esc.
void runUpdateSession(Ui& p, UpdateSession& session);

}  // namespace qlp
