// What the keyboard layer keeps between keys: the function-key set in force
// and its stack, the lock-key indicators and the keyboard macro.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/dos_files.h"

namespace qlp {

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

}  // namespace qlp
