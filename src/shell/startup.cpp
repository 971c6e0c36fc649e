#include "shell/startup.h"

#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/text_helpers.h"
#include "files/common_control_file.h"
#include "platform/dos_error.h"
#include "screen/screen_helpers.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "widgets/ui.h"

namespace qlp {

void initialise(Ui& p) {
    Settings& s = p.settings;
    if (const CommonFileOutcome common = readCommonFile(p.files(), s, p.packageSettings); !common.read())
        throw ProgramExit{kExitError, commonFileRefusal(common)};
    s.lastSlot = s.extendedLayout ? 26 : 9;
    s.listRows = s.extendedLayout ? 16 : 7;
    s.companyName = trimBlanks(s.companyName);
    s.dataPath = trimBlanks(s.dataPath);

    const CalendarDate today = p.platform.today();
    s.workingDate = (today.year % 100) * 10000 + today.month * 100 + today.day;

    p.console.currentColours = s.colours.fieldColours;
    p.console.activeColours = p.console.currentColours;

    DataCursor release(catalogueData(p), 0);
    s.programVersion = release.readText();
    s.releaseDate = release.readText();
}

}  // namespace qlp
