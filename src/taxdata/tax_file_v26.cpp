#include "taxdata/tax_file_v26.h"

namespace qlp {

TaxFileStatus decodeTaxFileV26(std::span<const uint8_t> bytes, TaxTableSet& set) {
    return decodeTaxFile(bytes, set, kTaxFileLayoutV26).status;
}

std::vector<uint8_t> encodeTaxFileV26(const TaxTableSet& set, std::vector<uint8_t> oldBytes) {
    return encodeTaxFile(set, std::move(oldBytes), kTaxFileLayoutV26);
}

}  // namespace qlp
