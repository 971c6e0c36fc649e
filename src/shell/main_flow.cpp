#include "shell/main_flow.h"

#include "screen/console.h"
#include "session/table_entry.h"
#include "session/update_session.h"
#include "shell/company_selection.h"
#include "shell/session_screen.h"
#include "shell/startup.h"
#include "shell/title_screen.h"
#include "widgets/ui.h"

namespace qlp {

void exitProgram(Ui& p) {
    colour(p.console, 7, 0);
    clearScreen(p.console);
    throw ProgramExit{p.exitStatus, {}};
}

namespace {
// Every way out closes the files and leaves the screen cleared white on black.
ProgramExit finish(Ui& p, ProgramExit exit) {
    p.closeAllFiles();
    colour(p.console, 7, 0);
    clearScreen(p.console);
    p.platform.present();
    return exit;
}
}  // namespace

ProgramExit runProgram(Ui& p) {
    try {
        initialise(p);
        showTitleScreen(p);
        waitToBegin(p);
        drawSessionScreen(p);
        if (openCompany(p)) {
            UpdateSession session;
            drawInitialSlotList(p, session);
            runUpdateSession(p, session);
        }
        exitProgram(p);
    } catch (ProgramExit& exit) {
        return finish(p, std::move(exit));
    } catch (const TerminalGone& gone) {
        return finish(p, ProgramExit{kExitError, {gone.what()}});
    }
}

ProgramExit runProgram(Platform& platform, const std::string& commandTail, CatalogueSource catalogue,
                       const std::string& configuredColours) {
    Ui p(platform);
    useCatalogue(p, catalogue);
    p.commandTail = commandTail;
    p.configuredColours = configuredColours;
    return runProgram(p);
}

}  // namespace qlp
