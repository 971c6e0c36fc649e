// PRTAX.DAT in the current layout ("PRTAX.V26"): 740-byte records with 50 brackets.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "taxdata/tax_file_layout.h"

namespace qlp {

inline constexpr TaxFileLayout kTaxFileLayoutV26{TaxFileVersion::V26, "PRTAX.V26", 20,  153, 740,
                                                 kMaxBrackets,        49,          true};
static_assert(kTaxFileLayoutV26.recordLength() == kTaxFileLayoutV26.recordSpacing + 1);
static_assert(kTaxFileLayoutV26.tableCountOffset() + 2 + 6 * 4 + kTaxFileLayoutV26.headerNoteWidth ==
              kTaxFileHeaderSize);

// Read, NotFound or Corrupted; the set is unchanged on failure.
TaxFileStatus decodeTaxFileV26(std::span<const uint8_t> bytes, TaxTableSet& set);
// The exact bytes an in-place write over oldBytes leaves (the old tail kept).
std::vector<uint8_t> encodeTaxFileV26(const TaxTableSet& set, std::vector<uint8_t> oldBytes);

}  // namespace qlp
