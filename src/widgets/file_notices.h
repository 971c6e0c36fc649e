// What the user is told and asked about the package's files: the shared
// open's error question with retry and cancel, the in-use question of the
// company's tables, the notices of a company file that cannot be read, the
// busy notice while the catalogue list is built, and the working date's
// failed write. The file routines below only say what happened; every
// message box about a file is opened here.
#pragma once

#include <cstdint>
#include <string_view>

#include "taxdata/tax_file_layout.h"

namespace qlp {

struct Ui;

// The failed-save notice when another program changed the file after this
// session read it.
constexpr std::string_view kTaxFileChangedLine1 = "Tax tables NOT saved: the company's tax tables were";
constexpr std::string_view kTaxFileChangedLine2 = "changed by another program since this session read them.";

// The package's question while another session has the company's tables.
constexpr std::string_view kFilesInUseLine1 = "Files are currently in use by another user.";
constexpr std::string_view kFilesInUseLine2 = "Press ENTER to retry or ESC to cancel.";

constexpr std::string_view kTaxFileNotFoundText = "Payroll tax table file not found.";
constexpr std::string_view kTaxFileCorruptedText = "Payroll tax table file corrupted.";
constexpr std::string_view kTaxFileUnreadableText = "Payroll tax table file could not be read.";

// Opens name on file number |fileNumber| (tryOpenSharedFile). 0 when open;
// otherwise a DOS error number, negated for the retryable write-protect (70)
// and drive-not-ready (71) errors of a silent call. A positive fileNumber
// shows the error in a question box: ESC ends the program, any other key
// retries 70 and 71 and returns the other errors; a fileNumber of 0 or below
// returns at once and writes nothing on the screen.
int openSharedFile(Ui& p, std::string_view name, int fileNumber, std::string_view mode, int recordLength);

// Ends the program after a failure the user chose not to retry: all files
// closed, the screen cleared white on black, and the message, a blank line
// and "cancelled by user." printed.
[[noreturn]] void cancelProgram(Ui& p, std::string_view message);

// Opens the company's PRTAX.DAT for the session: first the lock for the rest
// of the run (while another session of this program holds it, the in-use
// question repeats; ESC ends the program), then the read into p.taxSet in the
// layout of its version, with a notice when the file is not found, cannot
// be read or is corrupted.
TaxFileStatus openCompanyTaxFile(Ui& p);

// Builds p.catalogue.list for the version of p.taxSet, under a busy notice.
void buildCatalogueList(Ui& p);

// Writes date as COMMON.DAT's working date; false, after a notice naming
// the failure, when the file could not be read or written (it is then as it
// was).
bool writeWorkingDate(Ui& p, int32_t date);

}  // namespace qlp
