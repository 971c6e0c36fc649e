#include "shell/main_flow.h"

#include "screen/console.h"
#include "session/table_entry.h"
#include "session/update_session.h"
#include "shell/company_selection.h"
#include "shell/program.h"
#include "shell/session_screen.h"
#include "shell/startup.h"
#include "shell/title_screen.h"

namespace qlp {

void exitProgram(Program& p) {
    colour(p, 7, 0);
    clearScreen(p);
    throw ProgramExit{0, {}};
}

ProgramExit runProgram(Program& p) {
    try {
        initialise(p);
        showTitleScreen(p);
        waitToBegin(p);
        drawSessionScreen(p);
        if (openCompany(p) > 0) {
            drawInitialSlotList(p);
            runUpdateSession(p);
        }
        exitProgram(p);
    } catch (ProgramExit& exit) {
        p.closeAllFiles();
        // Every way out leaves the screen cleared white on black.
        colour(p, 7, 0);
        clearScreen(p);
        p.platform.present();
        return exit;
    }
}

ProgramExit runProgram(Platform& platform, const std::string& commandTail) {
    Program p(platform);
    p.commandTail = commandTail;
    return runProgram(p);
}

}  // namespace qlp
