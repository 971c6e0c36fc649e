// The update session: the FICA and federal questions, the shared keys, and
// the session's main loop.
#pragma once

namespace qlp {

struct Program;

void setSessionKeys(Program& p);
// Runs the session; returns after a save or when the user left with Esc.
void runUpdateSession(Program& p);

}  // namespace qlp
