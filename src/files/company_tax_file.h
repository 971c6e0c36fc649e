// The open company's PRTAX.DAT as the program uses it: locked for the run,
// read into p.taxSet in the layout of p.taxSet.version, written back by a
// safe write. Nothing here shows anything: each routine says what happened,
// and the screens tell the user (widgets/file_notices).
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "taxdata/tax_file_layout.h"

namespace qlp {

struct Program;

// dataPath + "PRTAX.DAT".
std::string taxFilePath(std::string_view dataPath);

// Takes the lock that keeps a second session of this program off the
// company's file for the rest of the run (p.companyFile.taxFileLock). InUse
// while another session holds it; where the host has no locks the check at
// the write still guards the file.
DosLockResult lockCompanyTaxFile(Program& p);

// The file, in the layout of p.taxSet.version, into p.taxSet; what was read
// is kept in p.companyFile for the check at the write.
TaxFileOutcome readCompanyTaxFile(Program& p);

// What a write of the company's file came to: 0 or the DOS error number
// (kTaxFileChanged, with nothing written, when the file is no longer what
// this session read: another program of the package wrote it).
struct TaxFileWrite {
    int error = 0;
    // The safe write could not make its new file beside the target, which
    // was itself writable.
    bool newFileRefused = false;
};

// p.taxSet to the file, in the layout of its version, by a safe write.
TaxFileWrite writeCompanyTaxFile(Program& p);

}  // namespace qlp
