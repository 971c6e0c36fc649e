// --print-tables: the tax table report through the report writer without the
// options screen, written exactly as its File destination writes it, with
// printer 1's settings of the COMMON.DAT in the current directory.
#pragma once

#include <string>
#include <string_view>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

struct PrintTablesRequest {
    std::string fromCode;         // empty: all tables
    std::string toCode = "ZZZZ";  // "ZZZZ" unless a To was given
    TaxFileVersion version = TaxFileVersion::V26;
};

// "FROM:TO" as the options screen's From and To fields take them: both
// trimmed, an empty To open to the last table, an empty From all tables.
// False with the usage error when there is no ":".
bool parseTableRange(std::string_view text, PrintTablesRequest& request, std::string& error);

// Runs the report headless into a temporary file and gives its bytes. False
// with a reason when COMMON.DAT cannot be used, no table is in the range, or
// the report could not be written; bytes are then empty.
bool printTables(const PrintTablesRequest& request, CatalogueSource catalogue, std::string& bytes, std::string& reason);

}  // namespace qlp
