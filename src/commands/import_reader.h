// Reading an export back (--import): the JSON of --export or the CSV of
// --export, into a tax table set of a layout. Every field is checked as it
// is read: its kind, its range, a text that the code page holds and that
// fits its width, a layout that holds it; each problem names the table
// (slot and code) and the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "taxdata/tax_table.h"

namespace qlp {

using ExportJson = nlohmann::ordered_json;

// File bytes that the fields do not give: at offset at, the bytes of the
// file, and what the fields give there (empty past the fields' end). An
// import puts the file's byte back wherever the fields still give what they
// gave at the export, so an edited field wins over its old bytes.
struct ReservedRun {
    size_t at = 0;
    std::vector<uint8_t> file;
    std::vector<uint8_t> fields;
};

struct ImportedSet {
    TaxTableSet set;
    std::optional<std::vector<ReservedRun>> reserved;  // JSON with "reserved" only
    std::vector<int> slotsGiven;                       // the slots the input holds tables for
};

class ImportProblems {
public:
    void add(const std::string& where, const std::string& problem) { lines_.push_back(where + ": " + problem); }
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The code an export shows for a table: the trimmed name up to its first
// ":" ("AZ010492H"), the whole name when it has none.
std::string tableCodeText(std::string_view name);

// One table of a JSON export (an element of "tables") for a layout.
TaxTable tableFromJson(const ExportJson& j, TaxFileVersion version, const std::string& where, ImportProblems& problems);

// A whole JSON export. version, when given, is the layout the result must
// have; without it the export's "layout" decides.
std::optional<ImportedSet> importJson(const std::string& text, std::optional<TaxFileVersion> version,
                                      ImportProblems& problems);

// A CSV export's tables (rows per bracket) for a file of the version.
std::optional<ImportedSet> importCsv(const std::string& text, TaxFileVersion version, ImportProblems& problems);

// The bytes of an import over a base: the set encoded over base, then the
// reserved bytes put back.
std::vector<uint8_t> importedBytes(const ImportedSet& imported, std::vector<uint8_t> base);

// Reserved runs of a file: where its bytes differ from the encoding of the
// set that an import of its export builds.
std::vector<ReservedRun> reservedRuns(std::span<const uint8_t> file, const TaxTableSet& imported);

// Hex text of bytes and back.
std::string hexText(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> bytesOfHex(const std::string& hex);

}  // namespace qlp
