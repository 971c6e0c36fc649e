// The round trip both PRTAX.DAT layouts must keep: a file that decodes is
// written over its own bytes, and the result decodes to the same set, apart
// from each record's last note byte, which the next record's name shares.
#pragma once

#include "fuzz_support.h"
#include "taxdata/tax_file_layout.h"

namespace qlp::fuzz {

inline TaxTableSet withoutSharedNoteBytes(TaxTableSet set, const TaxFileLayout& layout) {
    for (int n = 1; n < set.tableCount && n < kSlotCount; ++n)
        if (set.slots[n].note.size() >= layout.noteWidth) set.slots[n].note.resize(layout.noteWidth - 1);
    return set;
}

inline void checkTaxFileRoundTrip(const uint8_t* data, size_t size, const TaxFileLayout& layout) {
    const std::vector<uint8_t> bytes(data, data + size);
    TaxTableSet first;
    first.version = layout.version;
    if (!decodeTaxFile(bytes, first, layout).read()) return;
    require(first.tableCount >= 0 && first.tableCount <= kSlotCount, "tableCount within 0..26");

    const std::vector<uint8_t> written = encodeTaxFile(first, bytes, layout);
    require(written.size() >= bytes.size(), "the write never cuts the file short");
    TaxTableSet second;
    second.version = layout.version;
    require(decodeTaxFile(written, second, layout).read(), "what was written decodes");
    require(withoutSharedNoteBytes(first, layout) == withoutSharedNoteBytes(second, layout),
            "the same tables come back");
    // A second write changes nothing more.
    require(encodeTaxFile(second, written, layout) == written, "writing again gives the same bytes");
}

}  // namespace qlp::fuzz
