// Exports of tax tables as JSON or CSV, written as they go (one table in
// memory at a time). Amounts are never floating point: JSON holds scaled
// integers with their scales stated once ("scales": money 2, rate 3,
// percent 5 or 3 decimals); CSV holds exact decimal texts. Every text goes
// through the one code page conversion (table_text.h); CSV, which has no
// escapes, shows control bytes as the PC's symbols.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

enum class ExportFormat { Json, Csv, Catalogue };

// A company's set: layout, carried header fields, the FICA block and one
// object (JSON) or one row per bracket (CSV) for every table of slots 1 to
// tableCount; empty slots hold no table. CSV carries the tables only. Given
// the file's bytes, the JSON also carries, as "reserved", every byte of the
// file that its fields do not give (unused and reserved bytes, the tail
// past the records, padding other than blanks), so that --import rebuilds
// the file byte for byte.
void writeTaxSetExport(std::ostream& out, const TaxTableSet& set, ExportFormat format,
                       std::span<const uint8_t> fileBytes = {});
std::string exportTaxSet(const TaxTableSet& set, ExportFormat format, std::span<const uint8_t> fileBytes = {});

// The built-in catalogue (or the catalogue given) as stored: the release,
// the FICA block, the two federal tables and every state and local table in
// storage order (both the "H" and the legacy forms), percentages with 5
// decimals, basis letters as stored. ExportFormat::Catalogue writes the
// whole catalogue (tables, lists, report layout and options form) in the
// catalogue file format, which --catalogue reads back.
void writeBuiltInExport(std::ostream& out, ExportFormat format, CatalogueSource catalogue = builtInCatalogue());
std::string exportBuiltInTables(ExportFormat format, CatalogueSource catalogue = builtInCatalogue());

}  // namespace qlp
