// view-report: shows a report file in the program's report viewer, in the
// terminal, with the package's colours; for looking at report output and for
// the end-to-end tests of the viewer.
//
//   view-report FILE [TITLE]
//
// FILE is a DOS name, as the program's own files are: relative to the
// current directory. The file is kept. The exit status is 0, 1 when the terminal cannot be used,
// 2 for a wrong command line.
#include <cstdio>
#include <exception>
#include <string>

#include "base/settings.h"
#include "input/keyboard_layer.h"
#include "platform/terminal_platform.h"
#include "widgets/report_viewer.h"
#include "widgets/ui.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: view-report FILE [TITLE]\n", stderr);
        return 2;
    }
    try {
        qlp::TerminalPlatform platform(qlp::TerminalPlatform::Options{});
        qlp::Ui p(platform);
        p.settings.colours = qlp::ColourScheme::colour();
        p.console.currentColours = p.settings.colours.fieldColours;
        p.settings.companyName = "view-report";
        const qlp::CalendarDate today = platform.today();
        p.settings.workingDate = (today.year % 100) * 10000 + today.month * 100 + today.day;
        qlp::setFkey(p.keyboard, qlp::FunctionKey::F10, true, "Exit");
        qlp::viewReport(p, argv[1], argc == 3 ? argv[2] : "TAX TABLE", false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "view-report: %s\n", error.what());
        return 1;
    }
    return 0;
}
