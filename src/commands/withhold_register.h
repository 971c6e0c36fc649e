// --withhold-file EMPLOYEES.csv [--output RESULTS.csv] [FILE]: a payroll
// register worked row by row, each row as --withhold works the same inputs.
//
// The register's heading row names its columns, in any order: id, table,
// wage and period are required; allowances, second-allowances, status, w4, step2, credits,
// other-income, deductions, extra, year-to-date, federal, fica and state are
// the options of --withhold (an empty cell is the option's default). The
// results are one row an employee, in the register's order:
// id,table,withheld,federal,fica,state (the table's code, the amount
// withheld a period, and the annual federal, FICA and state amounts a wage
// basis used, empty where it used none). The register is read and the
// results written as they go, in constant memory.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

struct WithholdRegisterOptions {
    std::string employees;  // the register, a host path
    std::string file;       // a PRTAX.DAT, or empty for the catalogue
    std::optional<std::string> output;
    std::optional<TaxFileVersion> companyVersion;
};

// 0 every row worked; 1 a bad row (each told on err with its line and
// field, and counted at the end), or a register or file that cannot be read
// or written; 2 a usage error.
int runWithholdRegister(const WithholdRegisterOptions& options, std::ostream& out, std::ostream& err,
                        CatalogueSource catalogue);

}  // namespace qlp
