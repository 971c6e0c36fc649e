// The keyboard layer: readKey with the function-key set, the lock-key
// indicators, keyboard macros, the beeps, the function-key stack and the
// function-key line.
#pragma once

#include <string>

#include "input/keyboard.h"

namespace qlp {

// How long readKey blocks before it looks at the lock keys again, where the
// host can tell their state; elsewhere it blocks until a key comes.
constexpr int kIndicatorRefreshMs = 500;

int readKey(Keyboard& k);
void beep(Keyboard& k, int ticks, int hertz);
// The short high beep of a key or an entry that is refused.
void refusalBeep(Keyboard& k);

// The indicators on row 2: NUM, CAP, the macro recorder (state -2 asks for
// the macro's key, -1 records) and playback; state 0 clears one.
enum class Indicator { Num = 1, Caps, Record, Play };
void showIndicator(Keyboard& k, Indicator which, int state);

// The function-key stack (six sets deep): pushKeys saves the set in force,
// pushKeysClearing saves it and then clears the keys from `first` to
// Shift-F10, popKeys brings the last saved set back.
void pushKeys(Keyboard& k);
void pushKeysClearing(Keyboard& k, FunctionKey first);
void popKeys(Keyboard& k);

bool fkeyEnabled(const Keyboard& k, FunctionKey key);
void setFkey(Keyboard& k, FunctionKey key, bool enabled, std::string label);
void enableFkey(Keyboard& k, FunctionKey key, bool enabled);

// Rows 24 and 25: the labels of the set in force.
void drawFunctionKeyLine(Keyboard& k);

}  // namespace qlp
