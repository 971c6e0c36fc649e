#include "shell/main_flow.h"

#include "core/program.h"
#include "screen/console.h"
#include "session/table_entry.h"
#include "session/update_session.h"
#include "shell/company_selection.h"
#include "shell/session_screen.h"
#include "shell/startup.h"
#include "shell/title_screen.h"

namespace qlp {

void exitProgram(Program& p) {
    colour(p, 7, 0);
    clearScreen(p);
    throw ProgramExit{p.exitStatus, {}};
}

namespace {
// Every way out closes the files and leaves the screen cleared white on black.
ProgramExit finish(Program& p, ProgramExit exit) {
    p.closeAllFiles();
    colour(p, 7, 0);
    clearScreen(p);
    p.platform.present();
    return exit;
}
}  // namespace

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
        return finish(p, std::move(exit));
    } catch (const TerminalGone& gone) {
        return finish(p, ProgramExit{kExitError, {gone.what()}});
    }
}

ProgramExit runProgram(Platform& platform, const std::string& commandTail, CatalogueSource catalogue) {
    Program p(platform);
    useCatalogue(p, catalogue);
    p.commandTail = commandTail;
    return runProgram(p);
}

}  // namespace qlp
