// The keyboard as the program reads it, with what it keeps between keys:
// the function-key set in force and its stack, the lock-key indicators and
// the keyboard macro.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/settings.h"
#include "platform/dos_files.h"
#include "platform/platform.h"

namespace qlp {

struct Console;

// The keys of the function-key line: F1..F10 and Shift-F1..Shift-F10, in the
// numbering of the set (1..20).
enum class FunctionKey {
    F1 = 1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    ShiftF1,
    ShiftF2,
    ShiftF3,
    ShiftF4,
    ShiftF5,
    ShiftF6,
    ShiftF7,
    ShiftF8,
    ShiftF9,
    ShiftF10,
};

struct FunctionKeySet {
    std::array<bool, 21> enabled{};  // 1..10 F1..F10, 11..20 Shift-F1..Shift-F10
    std::array<std::string, 21> labels;
};

enum class MacroState { Idle, Recording, Playing };

struct Keyboard {
    // The keyboard draws its indicators on the console and reads the sound,
    // colour and data-path settings; both must outlive it.
    Keyboard(Platform& platform, Console& console, const Settings& settings)
        : platform(platform), console(console), settings(settings) {}

    Platform& platform;
    Console& console;
    const Settings& settings;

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

    MacroState macroState = MacroState::Idle;
    int macroLength = 0;
    int macroPlayed = 0;
    std::unique_ptr<DosFile> macroFile;

    // Ends a recording or a playback and closes the macro file.
    void stopMacro();
};

}  // namespace qlp
