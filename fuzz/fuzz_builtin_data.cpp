// The catalogue format, as a catalogue from elsewhere would give it: the
// parser and the index builder either accept the data or throw
// std::runtime_error; nothing else escapes, and an accepted catalogue's
// tables can be read.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    const std::string source(reinterpret_cast<const char*>(data), size);
    try {
        CatalogueTableWalk walk;
        const BuiltInData parsed = BuiltInData::parse(source, &walk);
        // Items read backwards are those read forwards.
        std::vector<std::string> texts(parsed.size());
        for (size_t i = 0; i < parsed.size(); ++i) texts[i] = std::string(parsed.text(i));
        for (size_t i = parsed.size(); i-- > 0;)
            fuzz::require(parsed.text(i) == texts[i], "an item reads the same in any order");
        const bool found = walk.tables() != nullptr;
        const CatalogueIndexBuilder builder(parsed, &walk);
        // The tables the checking pass found are those the index walks.
        if (found) {
            const CatalogueIndexBuilder walked(parsed);
            fuzz::require(std::equal(builder.index().stateTables.begin(), builder.index().stateTables.end(),
                                     walked.index().stateTables.begin(), walked.index().stateTables.end()),
                          "the tables found while checking are those walked");
        }
        for (uint32_t start : builder.index().stateTables) {
            fuzz::require(parsed.isText(start), "a table starts with its name");
            DataCursor(parsed, start).readText();
        }
    } catch (const std::runtime_error& error) {
        fuzz::require(error.what()[0] != 0, "a refusal says why");
    }
    return 0;
}
