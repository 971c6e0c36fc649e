// The readable form of tax tables: the lines of the tax table report (its
// templates and number masks), the FICA block, and texts of the file made
// safe to print.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "report/tax_table_report.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

class OutputSink;

// The tax table report's masks (report/tax_table_report.h) serve the tables;
// FICA, social security and medicare rates (3 decimals) and limits.
inline constexpr std::string_view kRateMask = "###.###";
inline constexpr std::string_view kLimitMask = "#,###,###.##";

// The ten values of the FICA block in the order of the file: the name in
// exports, the label in text, and whether it is a rate (3 decimals) or a
// limit (cents).
struct FicaField {
    std::string_view name;
    std::string_view label;
    int32_t TaxTableSet::*value;
    bool isRate;
};
const std::array<FicaField, 10>& ficaFields();

// The number of decimals of a layout's bracket percentages.
int percentDecimals(TaxFileVersion version);

// formatAmount without the leading blanks.
std::string amountText(int32_t value, std::string_view mask);

// A text of the file for a terminal: bytes above 127 as the characters of
// code page 437, control bytes as the symbols the PC screen shows for them,
// all in UTF-8, so that no byte of a file can act on the terminal.
std::string printableText(std::string_view bytes);

// The same with control bytes kept as they are (for JSON and CSV, whose
// writers escape or quote them).
std::string utf8Text(std::string_view bytes);

// The way back from printableText and utf8Text: each character to its code
// page 437 byte (the PC's symbols to the control bytes they stand for).
// False, with the first character that has no byte, for any other text or
// for malformed UTF-8.
bool bytesFromUtf8(std::string_view utf8, std::string& bytes, std::string& unknown);

// Layout name and marker: "V26", "PRTAX.V26".
std::string_view layoutName(TaxFileVersion version);
std::string_view layoutMarker(TaxFileVersion version);

// One table as the report prints it, through the report layout's templates
// and fields: the basis and limits lines, the bracket headings and one line
// per bracket in force, without trailing blanks. A legacy table has no basis
// percentage, type or limit, and those fields are left out.
void writeTableText(OutputSink& out, const TaxTable& table, TaxFileVersion version, const ReportLayout& layout);

// A whole file: layout, FICA block, carried header fields, and every slot
// the file holds (slots 1 to tableCount), in the report layout of catalogue.
void writeTaxSetText(std::ostream& out, const TaxTableSet& set, CatalogueSource catalogue = builtInCatalogue());

// Brackets of a table in force in a layout (at most 9 in a legacy one).
int bracketsShown(const TaxTable& table, TaxFileVersion version);

}  // namespace qlp
