// The built-in catalogue: lookup of a table by its four-character key,
// loading of a built-in table, and the catalogue list of table names.
//
// Everything here follows the built-in data: the tables, the three lookup
// lists and the two catalogue list orders are sections of data/builtin.dat,
// and the index of them is worked out when the program is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_index.h"
#include "taxdata/tax_table.h"

namespace qlp {

enum class TableLookup {
    Found,
    NotFound,   // no table of the key in the catalogue
    KeyEmpty,   // the key holds no code
    Protected,  // the current name holds no ":" (a company's own table): nothing is looked up
};

// What findBuiltInTable found: where the table starts in the catalogue's
// data, for the reader that goes on to load it.
struct TableFind {
    TableLookup status = TableLookup::NotFound;
    size_t table = 0;
    bool found() const { return status == TableLookup::Found; }
};

// The catalogue's data and its index: the one compiled into the program, or
// one read from a catalogue file (taxdata/catalogue_file.h), which must then
// outlive every state that uses it.
struct CatalogueSource {
    const BuiltInData* data;
    const CatalogueIndex* index;
};

// The catalogue compiled into the program.
CatalogueSource builtInCatalogue();

struct CatalogueState {
    std::vector<std::string> list;                // the catalogue list; position k is list[k - 1]
    CatalogueSource source = builtInCatalogue();  // the catalogue in use
};

// The tables being worked on and the catalogue in use: the state the
// catalogue's routines work on. Nothing here remembers a read position: a
// reader of the catalogue holds its own (a table's start that a lookup
// gave, the position a load returns, a DataCursor on a section). The
// program's context carries it as its base, so these routines take the
// whole program as well as a state of their own.
struct TaxState {
    TaxTableSet taxSet;
    CatalogueState catalogue;
};

// The index of the program's built-in data, compiled in with it.
const CatalogueIndex& catalogueIndex();

// The data and index of the catalogue a state uses.
inline const BuiltInData& catalogueData(const TaxState& p) { return *p.catalogue.source.data; }
inline const CatalogueIndex& catalogueIndex(const TaxState& p) { return *p.catalogue.source.index; }

// Makes a state use a catalogue; the catalogue list starts afresh.
void useCatalogue(TaxState& p, CatalogueSource source);

// The table of key for the version of p.taxSet, or why there is none.
TableFind findBuiltInTable(const TaxState& p, std::string_view key, std::string_view currentName);

// Reads the table that starts at table into slot n (1..26) with the
// conversions of the set's version, or into a stand-alone table as stored;
// returns the position of the item after it. At the "END:" item the
// stand-alone table gets the name "END:" and the position stays; a position
// that is not on a table is taken as the empty table.
size_t installBuiltInTable(TaxState& p, int slot, size_t table);
size_t readBuiltInTable(const TaxState& p, size_t table, TaxTable& into);

// Builds p.catalogue.list for the version of p.taxSet (the screen's busy
// notice belongs to the caller).
void fillCatalogueList(TaxState& p);

// The four-character codes a table is looked up by (both layouts' lists and
// the general one), sorted, each once: what a user may type for a table.
std::vector<std::string> catalogueTableCodes(CatalogueSource source);

// Where the known tables start.
size_t federalTable(const TaxState& p, int which);  // 1 single, 2 married
size_t firstStateTable(const TaxState& p);
// Reads the ten FICA, social security and medicare values into p.taxSet.
void loadBuiltInFica(TaxState& p);

// A cursor on a section after "END:": on the item after its label, or on
// the title itself for kOptionsFormTitle. Empty when there is none.
std::optional<DataCursor> sectionCursor(const TaxState& p, std::string_view label);

}  // namespace qlp
