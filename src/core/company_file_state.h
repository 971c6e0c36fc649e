// What the open company's PRTAX.DAT was when the session read it, and the
// lock that keeps a second session of this program off it meanwhile.
#pragma once

#include <memory>
#include <optional>

#include "platform/dos_files.h"
#include "taxdata/tax_file_layout.h"

namespace qlp {

struct CompanyFileState {
    // Empty until the file has been read: a write then checks nothing.
    std::optional<TaxFileSnapshot> taxFileRead;
    std::unique_ptr<DosFileLock> taxFileLock;
};

}  // namespace qlp
