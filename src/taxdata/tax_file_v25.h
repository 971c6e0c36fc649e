// PRTAX.DAT in the legacy layout ("PRTAX.V25"): 256-byte records with 9
// brackets and 3-decimal percentages, no basis percentage, amount type or
// limit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "taxdata/tax_file_layout.h"

namespace qlp {

inline constexpr TaxFileLayout kTaxFileLayoutV25{TaxFileVersion::V25, "PRTAX.V25", 11,   171, 256,
                                                 kLegacyBrackets,     66,          false};
static_assert(kTaxFileLayoutV25.recordLength() == kTaxFileLayoutV25.recordSpacing + 1);
static_assert(kTaxFileLayoutV25.tableCountOffset() + 2 + 6 * 4 + kTaxFileLayoutV25.headerNoteWidth ==
              kTaxFileHeaderSize);

// Read, NotFound or Corrupted; the set is unchanged on failure.
TaxFileStatus decodeTaxFileV25(std::span<const uint8_t> bytes, TaxTableSet& set);
// The exact bytes an in-place write over oldBytes leaves (the old tail kept).
std::vector<uint8_t> encodeTaxFileV25(const TaxTableSet& set, std::vector<uint8_t> oldBytes);

}  // namespace qlp
