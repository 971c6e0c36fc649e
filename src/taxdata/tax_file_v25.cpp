#include "taxdata/tax_file_v25.h"

namespace qlp {

TaxFileStatus decodeTaxFileV25(std::span<const uint8_t> bytes, TaxTableSet& set) {
    return decodeTaxFile(bytes, set, kTaxFileLayoutV25).status;
}

std::vector<uint8_t> encodeTaxFileV25(const TaxTableSet& set, std::vector<uint8_t> oldBytes) {
    return encodeTaxFile(set, std::move(oldBytes), kTaxFileLayoutV25);
}

}  // namespace qlp
