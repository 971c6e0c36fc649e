// The checks a maintainer of payroll tables wants of a company's PRTAX.DAT or
// of a catalogue file: brackets that rise and end in one open bracket,
// amounts withheld that add up from the brackets, rates and money in
// sensible ranges, well-formed codes, no code twice, no gap between used
// slots, and a FICA block whose rates and limits agree. The checks report;
// they change nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

// An error is what the file format cannot hold or what makes a payroll
// compute garbage; a warning is a value that may well be intended.
enum class FindingKind { Error, Warning };

// One finding: where ("SLOT 3" or "line 205"), the table's code (empty for
// the FICA block), the field ("BRACKET 2, TO BE WITHHELD") and what is wrong.
struct CheckFinding {
    std::string where;
    std::string code;
    std::string field;
    std::string problem;
    FindingKind kind = FindingKind::Error;
};

// "SLOT 3 (WI010681): error: BRACKET 2, TO BE WITHHELD: 12.34, the brackets
// below give 10.00".
std::string findingText(const CheckFinding& finding);

// The closing line of a check: "clean", or the counts ("2 errors, 1 warning").
std::string findingsSummary(const std::vector<CheckFinding>& findings);
std::string findingsSummary(size_t errors, size_t warnings);

// Takes each finding as it is found.
using FindingSink = std::function<void(CheckFinding&&)>;

bool hasErrors(const std::vector<CheckFinding>& findings);

// The keys ("CT01", "OR01H": the first four characters of the code, with an
// "H" for a current-only table) that the comments of a catalogue name after
// "Not cumulative:"; their amounts withheld follow another rule. A list may
// run on over the comment lines of one block.
std::set<std::string> notCumulativeKeys(const BuiltInData& data);

// The key of a table in a "Not cumulative:" list.
std::string cumulativeKey(std::string_view name);

// Checks one table as a file of the version holds it in a slot; the slot
// and the table's own code open each finding. With checkCumulative false the
// amounts withheld are not recomputed from the brackets.
std::vector<CheckFinding> checkTable(const TaxTable& table, TaxFileVersion version, int slot, bool checkCumulative);

// A company's set: every used slot, the slot rules, the FICA block. A table
// that is, unchanged, the catalogue's table of its code in that layout is
// not held to the cumulative rule: the catalogue's own check (and its
// "Not cumulative:" notes) answers for it.
std::vector<CheckFinding> checkTaxSet(const TaxTableSet& set, CatalogueSource catalogue);

// A catalogue: its FICA block and every table as stored (5-decimal
// percentages), the "H" rule, and codes given once. notCumulative holds the
// keys whose amounts are not checked (see notCumulativeKeys).
std::vector<CheckFinding> checkCatalogue(CatalogueSource catalogue, const std::set<std::string>& notCumulative);
// The same, each finding handed on as it is found, so that a large
// catalogue's findings need not be held.
void checkCatalogue(CatalogueSource catalogue, const std::set<std::string>& notCumulative, const FindingSink& sink);

}  // namespace qlp
