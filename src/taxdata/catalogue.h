// The built-in catalogue: lookup of a table by its four-character key,
// loading of a built-in table, and the catalogue list of table names.
//
// Everything here follows the built-in data: the tables, the three lookup
// lists and the two catalogue list orders are sections of data/builtin.dat,
// and the index of them is worked out when the program is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_index.h"
#include "taxdata/tax_table.h"

namespace qlp {

// Status of findBuiltInTable.
constexpr int kTableFound = -1;
constexpr int kTableNotFound = 0;
constexpr int kTableKeyEmpty = 69;
constexpr int kTableProtected = 99;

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
    size_t readPosition = 0;                      // the single read position in the catalogue's data
    CatalogueSource source = builtInCatalogue();  // the catalogue in use
};

// The tables being worked on and the catalogue's read position: the state the
// catalogue's routines work on. The program's context carries it as its base,
// so these routines take the whole program as well as a state of their own.
struct TaxState {
    TaxTableSet taxSet;
    CatalogueState catalogue;
};

// The index of the program's built-in data, compiled in with it.
const CatalogueIndex& catalogueIndex();

// The data and index of the catalogue a state uses.
inline const BuiltInData& catalogueData(const TaxState& p) { return *p.catalogue.source.data; }
inline const CatalogueIndex& catalogueIndex(const TaxState& p) { return *p.catalogue.source.index; }

// Makes a state use a catalogue: the read position and the catalogue list
// start afresh.
void useCatalogue(TaxState& p, CatalogueSource source);

// -1 found (the read position is on the table), 0 not in the catalogue,
// 69 empty key, 99 the current name holds no ":" (nothing is looked up).
int findBuiltInTable(TaxState& p, std::string_view key, std::string_view currentName);

// Reads the table at the read position into slot n (1..26) with the
// conversions of the set's version, or into a stand-alone table as stored.
// The read position moves to the item after the table. At the "END:" item
// the stand-alone table gets the name "END:" and the position stays; a
// position that is not on a table is taken as the empty table.
void loadBuiltInTable(TaxState& p, int slot);
void loadBuiltInTable(TaxState& p, TaxTable& table);

// Builds p.catalogue.list for the version of p.taxSet (the screen's busy
// notice belongs to the caller).
void fillCatalogueList(TaxState& p);

// The four-character codes a table is looked up by (both layouts' lists and
// the general one), sorted, each once: what a user may type for a table.
std::vector<std::string> catalogueTableCodes(CatalogueSource source);

// Explicit positioning on known data.
void positionOnFederalTable(TaxState& p, int which);  // 1 single, 2 married
void positionOnFirstStateTable(TaxState& p);
// Reads the ten FICA, social security and medicare values into p.taxSet and
// leaves the read position after them.
void loadBuiltInFica(TaxState& p);

// Positions on a section after "END:": the item after its label, or the
// title itself for kOptionsFormTitle. False (position unchanged) if absent.
bool positionOnSection(TaxState& p, std::string_view label);
// Item by item reading at the read position, for the section readers.
std::string readBuiltInText(TaxState& p);
int32_t readBuiltInNumber(TaxState& p);

}  // namespace qlp
