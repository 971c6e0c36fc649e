// Company files for the tests of --check, --import, --outdated and
// --withhold: sets made of the catalogue's own tables (so that they pass
// every check) and written by the layout's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp::test {

// The catalogue's table of a key, installed into a set of the version.
TaxTable installedTable(const std::string& key, TaxFileVersion version);

// A set that --check finds clean: the catalogue's FICA block, FD01 and FD02
// in slots 1 and 2, and the tables of keys in slots 3 on.
TaxTableSet cleanSet(TaxFileVersion version, const std::vector<std::string>& keys);

// The bytes the layout's writer makes of a set (over no old file).
std::vector<uint8_t> fileOf(const TaxTableSet& set);

}  // namespace qlp::test
