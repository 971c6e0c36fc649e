// --import FILE --into PRTAX.DAT: an export (JSON or CSV, told apart by
// their content) back into a company's tax table file, through the same
// safe write as the session's save. Nothing is written when anything in the
// export is wrong or the checks of --check find an error in the bytes that
// would be written; their warnings are told and do not stop it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/dos_files.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

struct ImportOptions {
    std::string file;                       // the export
    std::string into;                       // the PRTAX.DAT to write; made when it is not there (JSON only)
    std::optional<TaxFileVersion> version;  // the layout the company's file must have
};

// 0 written; 1 nothing written (each problem a line on err, "qlptax: "
// first), also when the export cannot be read.
// The import takes the company file's lock for its whole run (a session or
// another import that holds it: refused) and replaces the file only when it
// is still as it was read.
int runImport(const ImportOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue);
// The same on a given file system (tests: one whose replace is slowed down).
int runImport(const ImportOptions& options, DosFileSystem& files, std::ostream& out, std::ostream& err,
              CatalogueSource catalogue);

}  // namespace qlp
