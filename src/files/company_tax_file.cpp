#include "files/company_tax_file.h"

#include <cctype>

#include "base/program_exit.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// A file too large to be written back gets the reason a save would give.
std::string unreadableReason(const Ui& p, int readError) {
    if (readError != dos::kFileTooLarge) return sharedFileErrorText(readError, taxFilePath(p));
    std::string reason = writeFailureReason(readError, false) + ".";
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return reason;
}

// Held from the read to the end of the run, so that a second session of
// this program on the company is told at once rather than at its save. Where
// the host has no locks the check at the write still guards the file.
void lockTaxFile(Ui& p) {
    p.companyFile.taxFileLock.reset();
    while (p.files().lockFile(taxFilePath(p), p.companyFile.taxFileLock) == DosLockResult::InUse) {
        if (messageBox(p, kFilesInUseLine1, kFilesInUseLine2, BoxKind::QuestionWithoutHint) == keys::kEsc) {
            p.closeAllFiles();
            colour(p.console, 7, 0);
            clearScreen(p.console);
            throw ProgramExit{kExitError, {"Quillbook Plus cancelled."}};
        }
    }
}

int readWithNotice(Ui& p, const TaxFileLayout& layout) {
    p.closeFile(1);
    lockTaxFile(p);
    int readError = 0;
    TaxFileSnapshot seen;
    const int status = readTaxFile(p.files(), taxFilePath(p), p.taxSet, layout, &readError, &seen);
    p.companyFile.taxFileRead = std::move(seen);
    if (status == kTaxFileNotFound) messageBox(p, kTaxFileNotFoundText, "", kNoticeMode);
    if (status == kTaxFileUnreadable)
        messageBox(p, kTaxFileUnreadableText, unreadableReason(p, readError), kNoticeMode);
    if (status == kTaxFileCorrupted) messageBox(p, kTaxFileCorruptedText, "", kNoticeMode);
    return status;
}

int writeFile(Ui& p, const TaxFileLayout& layout) {
    p.closeFile(1);
    std::optional<TaxFileSnapshot>& read = p.companyFile.taxFileRead;
    return writeTaxFile(p.files(), taxFilePath(p), p.taxSet, layout, read ? &*read : nullptr);
}

}  // namespace

std::string taxFilePath(const Ui& p) { return p.settings.dataPath + std::string(kTaxFileName); }

int readTaxFileV26(Ui& p) { return readWithNotice(p, kTaxFileLayoutV26); }
int readTaxFileV25(Ui& p) { return readWithNotice(p, kTaxFileLayoutV25); }
int writeTaxFileV26(Ui& p) { return writeFile(p, kTaxFileLayoutV26); }
int writeTaxFileV25(Ui& p) { return writeFile(p, kTaxFileLayoutV25); }

void buildCatalogueList(Ui& p) {
    pushWindow(p.console);
    showPrompt(p.console, "Reading existing tax table information...Please wait.");
    showBusyNotice(p.console, "READING EXISTING TAX TABLE INFORMATION");
    fillCatalogueList(p);
    popWindow(p.console);
}

}  // namespace qlp
