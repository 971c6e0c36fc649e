// The program as its screens see it: the per-run Program with the console
// the screens draw on and the keyboard they read. The routines of widgets/
// and above take a Ui; those below take only the part they work on
// (Console, Keyboard, Program).
#pragma once

#include "core/program.h"
#include "input/keyboard.h"
#include "screen/console.h"

namespace qlp {

struct Ui : Program {
    explicit Ui(Platform& platform)
        : Program(platform), console(platform, settings.colours), keyboard(platform, console, settings) {}

    Console console;
    Keyboard keyboard;

    // The TAX TABLE LIST opens on the entry after the one last picked, in the
    // session and in the print options alike.
    int tableListSelection = 1;

    // Closes every file, the keyboard macro's too.
    void closeAllFiles() {
        Program::closeAllFiles();
        keyboard.stopMacro();
    }
};

}  // namespace qlp
