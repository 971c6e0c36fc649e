#include "widgets/file_notices.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "base/program_exit.h"
#include "files/common_control_file.h"
#include "files/company_tax_file.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "taxdata/catalogue.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// A file too large to be written back gets the reason a save would give.
std::string unreadableReason(const Ui& p, int readError) {
    if (readError != dos::kFileTooLarge) return sharedFileErrorText(readError, taxFilePath(p.settings.dataPath));
    std::string reason = writeFailureReason(readError, false) + ".";
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return reason;
}

void lockCompanyFileAsking(Ui& p) {
    while (lockCompanyTaxFile(p) == DosLockResult::InUse) {
        if (messageBox(p, kFilesInUseLine1, kFilesInUseLine2, BoxKind::QuestionWithoutHint) == keys::kEsc) {
            p.closeAllFiles();
            colour(p.console, 7, 0);
            clearScreen(p.console);
            throw ProgramExit{kExitError, {"Quillbook Plus cancelled."}};
        }
    }
}

std::string workingDateFailure(const WorkingDateWrite& write) {
    switch (write.status) {
    case WorkingDateStatus::Missing: return "COMMON.DAT is missing";
    case WorkingDateStatus::Unreadable:
        return "COMMON.DAT could not be read (error " + std::to_string(write.dosError) + ")";
    case WorkingDateStatus::TooLarge: return "COMMON.DAT is too large to be a common control file";
    case WorkingDateStatus::TooShort: return "COMMON.DAT is too short";
    case WorkingDateStatus::Written:
    case WorkingDateStatus::WriteFailed: break;
    }
    return writeFailureReason(write.dosError, write.newFileRefused);
}

}  // namespace

int openSharedFile(Ui& p, std::string_view name, int fileNumber, std::string_view mode, int recordLength) {
    for (;;) {
        int status = tryOpenSharedFile(p, name, std::abs(fileNumber), mode, recordLength);
        if (status == 0) return 0;
        if (isRetryableOpenError(status)) status = -status;
        if (fileNumber <= 0) return status;

        const std::string message = sharedFileErrorText(status, sharedFileNameFor(name, mode));
        if (messageBox(p, message, "", kQuestionMode) == keys::kEsc) cancelProgram(p, message);
        if (status > 0) return status;
    }
}

void cancelProgram(Ui& p, std::string_view message) {
    p.closeAllFiles();
    colour(p.console, 7, 0);
    clearScreen(p.console);
    throw ProgramExit{kExitError, {std::string(message), "", "cancelled by user."}};
}

TaxFileStatus openCompanyTaxFile(Ui& p) {
    p.closeFile(1);
    lockCompanyFileAsking(p);
    const TaxFileOutcome read = readCompanyTaxFile(p);
    if (read.status == TaxFileStatus::NotFound) messageBox(p, kTaxFileNotFoundText, "", kNoticeMode);
    if (read.status == TaxFileStatus::Unreadable)
        messageBox(p, kTaxFileUnreadableText, unreadableReason(p, read.dosError), kNoticeMode);
    if (read.status == TaxFileStatus::Corrupted) messageBox(p, kTaxFileCorruptedText, "", kNoticeMode);
    return read.status;
}

void buildCatalogueList(Ui& p) {
    pushWindow(p.console);
    showPrompt(p.console, "Reading existing tax table information...Please wait.");
    showBusyNotice(p.console, "READING EXISTING TAX TABLE INFORMATION");
    fillCatalogueList(p);
    popWindow(p.console);
}

bool writeWorkingDate(Ui& p, int32_t date) {
    p.closeFile(1);
    const WorkingDateWrite write = storeWorkingDate(p.files(), date);
    if (write.status == WorkingDateStatus::Written) return true;
    if (write.status == WorkingDateStatus::WriteFailed) {
        messageBox(p, "Working date NOT saved: " + workingDateFailure(write) + ".",
                   "Error " + std::to_string(write.dosError) + ".  COMMON.DAT is unchanged.", kNoticeMode);
    } else {
        messageBox(p, "Working date NOT saved: " + workingDateFailure(write) + ".", "The working date is unchanged.",
                   kNoticeMode);
    }
    return false;
}

}  // namespace qlp
