// PRTAX.DAT, current layout: decoding never fails in an uncontrolled way, and
// what decodes survives a write.
#include "fuzz_tax_file.h"
#include "taxdata/tax_file_v26.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qlp::fuzz::checkTaxFileRoundTrip(data, size, qlp::kTaxFileLayoutV26);
    return 0;
}
