// The table a --withhold means, and the tables and FICA block its steps use:
// those of the company file when one is given, else the catalogue's as a
// company of the layout asked for would install them.
//
// With a file, TABLE is a slot number or the code or key of a table
// installed in it. Without one, an exact catalogue code, a key (the table
// the session installs for it in the layout), a jurisdiction ("FD") with a
// filing status and, for the federal tables, the Form W-4 and its Step 2
// checkbox choosing among the jurisdiction's tables. "FICA" is the FICA
// block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/withhold_command.h"
#include "taxdata/catalogue.h"
#include "taxdata/table_rules.h"
#include "taxdata/tax_table.h"

namespace qlp {

// What a table serves, from the catalogue's rules where it has them, else
// from its code and name.
struct TableFacts {
    bool federal = false;
    int form = 0;                        // the Form W-4 of a federal table: 2019 or 2020
    std::optional<bool> step2;           // a 2020 table: its Step 2 checkbox
    std::vector<FilingStatus> statuses;  // empty: every status
    bool roundDollar = false;
    std::optional<int64_t> secondAllowance;  // cents a year per allowance of the second kind
    std::optional<int64_t> allowanceCredit;  // cents a year per allowance
};

struct ChosenTable {
    bool fica = false;  // the FICA block, no table
    TaxTable table;
    TaxFileVersion version = TaxFileVersion::V26;
    std::string where;  // "slot 3 of the file", "the catalogue"
    TableFacts facts;
};

// The tables of a run: the company file's (slots, FICA block) or the
// catalogue's FICA block alone.
struct WithholdSource {
    CatalogueSource catalogue;
    TaxTableSet set;
    bool fromFile = false;
    CatalogueRules rules;
    int catalogueYear = 1992;            // of the release
    int32_t additionalMedicareRate = 0;  // the FICA block's rule, 3 decimals
    int64_t additionalMedicareOver = 0;
};

// A failure: status 1 (not found, not workable) or 2 (usage), and its text.
struct WithholdError {
    int status = 0;
    std::string message;
    explicit operator bool() const { return status != 0; }
};

// The source of options: the file read (an unreadable one is status 1), or
// the catalogue's FICA block.
WithholdError openWithholdSource(const WithholdOptions& options, CatalogueSource catalogue, WithholdSource& source);

// The table options.table names, its filing status, form and checkbox
// checked against the options.
WithholdError chooseTable(const WithholdSource& source, const WithholdOptions& options, ChosenTable& chosen);

// The federal table a basis step uses for the options: the file's slot 1 or
// 2 (married), or the catalogue's federal table for the status, form and
// checkbox.
WithholdError chooseFederalTable(const WithholdSource& source, const WithholdOptions& options, ChosenTable& chosen);

}  // namespace qlp
