// The keyboard layer: readKey with the function-key set, the lock-key
// indicators, keyboard macros, beep and the function-key stack.
#pragma once

#include <string>

#include "core/keyboard_state.h"

namespace qlp {

struct Program;

// How long readKey blocks before it looks at the lock keys again, where the
// host can tell their state; elsewhere it blocks until a key comes.
constexpr int kIndicatorRefreshMs = 500;

int readKey(Program& p);
void beep(Program& p, int ticks, int hertz);
void showIndicator(Program& p, int which, int state);
void fkeyStack(Program& p, int op);

// Accessors by the numbering of the function-key set (1..20).
bool fkeyEnabled(const Program& p, int index);
void setFkey(Program& p, int index, bool enabled, std::string label);
void enableFkey(Program& p, int index, bool enabled);

}  // namespace qlp
