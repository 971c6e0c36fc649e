// --print-tables: the tax table report through the report writer without the
// options screen, written exactly as its File destination writes it, with
// printer 1's settings of the COMMON.DAT in the current directory, straight
// to standard output or to the --output file.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

class DosFileSystem;

struct PrintTablesRequest {
    std::string fromCode;         // empty: all tables
    std::string toCode = "ZZZZ";  // "ZZZZ" unless a To was given
    TaxFileVersion version = TaxFileVersion::V26;
};

// "FROM:TO" as the options screen's From and To fields take them: both
// trimmed, an empty To open to the last table, an empty From all tables.
// False with the usage error when there is no ":".
bool parseTableRange(std::string_view text, PrintTablesRequest& request, std::string& error);

enum class PrintTablesResult {
    Printed,
    Refused,       // COMMON.DAT cannot be used, or no table is in the range: nothing was written
    OutputFailed,  // the output reported an error (reason tells which)
};

// Writes the report to output as it is made, and closes it; the reason of a
// result other than Printed, and the DOS error of a failed output.
PrintTablesResult printTables(DosFileSystem& files, const PrintTablesRequest& request, CatalogueSource catalogue,
                              std::unique_ptr<OutputDevice> output, std::string& reason, int& error);

// The command: the report to out, or, when outputPath is not empty, to that
// file by a safe replace (never over a payroll tax table file; left as it was
// when the report fails). Messages to err; returns the exit status.
int printTablesCommand(const PrintTablesRequest& request, const std::string& outputPath, CatalogueSource catalogue,
                       std::ostream& out, std::ostream& err);

}  // namespace qlp
