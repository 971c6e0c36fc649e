// The keyboard layer: readKey with the function-key set, the lock-key
// indicators, keyboard macros, beep and the function-key stack.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/dos_files.h"

namespace qlp {

struct Program;

struct FunctionKeySet {
    std::array<int, 21> enabled{};  // 1..10 F1..F10, 11..20 Shift-F1..Shift-F10; -1 true, 0 false
    std::array<std::string, 21> labels;
};

struct KeyboardState {
    FunctionKeySet fkeys;  // the set in force
    std::array<FunctionKeySet, 6> stack;
    int stackDepth = 0;

    bool upperCaseKeys = false;
    bool indicatorsOn = true;

    // Lock indicators: state last seen and the text last written.
    int numState = 0;
    int capState = 0;
    std::string numText = "   ";
    std::string capText = "   ";

    // Keyboard macros: 0 idle, 1 recording, 2 playing.
    int macroState = 0;
    int macroLength = 0;
    int macroPlayed = 0;
    std::unique_ptr<DosFile> macroFile;
};

// How long readKey blocks before it looks at the lock keys again.
constexpr int kIndicatorRefreshMs = 250;

int readKey(Program& p);
void beep(Program& p, int ticks, int hertz);
void showIndicator(Program& p, int which, int state);
void fkeyStack(Program& p, int op);

// Accessors by the numbering of the function-key set (1..20).
bool fkeyEnabled(const Program& p, int index);
void setFkey(Program& p, int index, bool enabled, std::string label);
void enableFkey(Program& p, int index, bool enabled);

}  // namespace qlp
