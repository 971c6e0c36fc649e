// The catalogue format, as a catalogue from elsewhere would give it: the
// parser and the index builder either accept the data or throw
// std::runtime_error; nothing else escapes, and an accepted catalogue's
// tables can be read.
#include <stdexcept>

#include "fuzz_support.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    try {
        const BuiltInData parsed = BuiltInData::parse(source);
        const CatalogueIndexBuilder builder(parsed);
        for (uint32_t start : builder.index().stateTables) {
            fuzz::require(parsed.isText(start), "a table starts with its name");
            DataCursor(parsed, start).readText();
        }
    } catch (const std::runtime_error& error) {
        fuzz::require(error.what()[0] != 0, "a refusal says why");
    }
    return 0;
}
