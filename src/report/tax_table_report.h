// The tax table report: built-in withholding tables of the catalogue, one
// table a page, each a block of its parameters and its bracket lines, through
// the report writer to any destination (the session's screens open it,
// printing/tax_table_print, as the command line does).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/report_layout.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

class ReportWriter;

// The tables a run prints: a range of table codes, or every state and local
// table (an empty fromCode).
struct TableRange {
    std::string fromCode;
    std::string toCode = "ZZZZ";
    bool allTables() const { return fromCode.empty(); }
};

// True when a catalogue code (four characters, upper case) lies in the range.
// A From or To of four characters or more is compared on its first four, so
// that a code picked from the TAX TABLE LIST ("AL010492") takes in its own
// table; shorter texts compare as typed (From AL To AL takes in nothing).
bool tableInRange(std::string_view code, std::string_view fromCode, std::string_view toCode);

// The body of the report on a writer that has started: the selected tables
// of the catalogue of state, each on a page of its
// own under the page header of layout, the percentages on the scale of the
// state's version. Stops when the writer is cancelled. Returns the number of
// tables printed.
int printTaxTables(const TaxState& state, ReportWriter& writer, const ReportLayout& layout, const TableRange& range);

// The number masks of the report.
inline constexpr std::string_view kBasisPercentMask = "###.#####";
inline constexpr std::string_view kTableAmountMask = "###,###.##";  // limit, deductions, credit
inline constexpr std::string_view kBracketAmountMask = "#,###,###.##";
inline constexpr std::string_view kPercentMaskV26 = "####.#####";
inline constexpr std::string_view kPercentMaskV25 = "####.###";
// The bracket percentage mask of a company's version.
std::string_view percentMask(TaxFileVersion version);

// The report's layout in the catalogue of p. False,
// with the layout empty, when the catalogue has none.
bool loadTaxTableLayout(const TaxState& p, ReportLayout& layout);
// Lines of the layout, counted from 1 as the report prints them; an empty
// template for a line the layout does not have.
std::string_view headerTemplate(const ReportLayout& layout, size_t n);
std::string_view detailTemplate(const ReportLayout& layout, size_t n);

// The field texts of the report's lines for one table: the basis line
// (basis text, basis percentage, type), the limits line, and bracket k's
// detail line, with the percentage on the scale of the company's version.
FieldValues basisLineValues(const TaxTable& table);
FieldValues limitsLineValues(const TaxTable& table);
FieldValues bracketLineValues(const TaxTable& table, int k, TaxFileVersion version);
// Bracket k's detail line of a table as a company file of that version holds
// it: its percentages are already on the version's scale.
FieldValues storedBracketLineValues(const TaxTable& table, int k, TaxFileVersion version);

}  // namespace qlp
