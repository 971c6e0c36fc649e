// Exports of tax tables as JSON or CSV. Amounts are never floating point:
// JSON holds scaled integers with their scales stated once ("scales": money
// 2, rate 3, percent 5 or 3 decimals); CSV holds exact decimal texts.
#pragma once

#include <string>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

enum class ExportFormat { Json, Csv };

// A company's set: layout, carried header fields, the FICA block and one
// object (JSON) or one row per bracket (CSV) for every table of slots 1 to
// tableCount; empty slots hold no table. CSV carries the tables only.
std::string exportTaxSet(const TaxTableSet& set, ExportFormat format);

// The built-in catalogue (or the catalogue given) as stored: the release, the FICA block, the two
// federal tables and every state and local table in storage order (both the
// "H" and the legacy forms), percentages with 5 decimals, basis letters as
// stored.
std::string exportBuiltInTables(ExportFormat format, CatalogueSource catalogue = builtInCatalogue());

}  // namespace qlp
