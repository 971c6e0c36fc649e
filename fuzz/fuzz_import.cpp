// --import's reader on any text, as JSON and as CSV, for both layouts: it
// never fails in an uncontrolled way; what it accepts encodes to a file that
// decodes; and the JSON export of that file imports back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/import_reader.h"
#include "commands/table_export.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_import: property broken: %s\n", what);
    std::abort();
}

void checkAccepted(const qlp::ImportedSet& imported) {
    const qlp::TaxFileLayout& layout =
        imported.set.version == qlp::TaxFileVersion::V26 ? qlp::kTaxFileLayoutV26 : qlp::kTaxFileLayoutV25;
    const std::vector<uint8_t> bytes = qlp::importedBytes(imported, {});
    qlp::TaxTableSet decoded;
    if (!qlp::decodeTaxFile(bytes, decoded, layout).read()) fail("an accepted import does not decode");
    const std::string exported = qlp::exportTaxSet(decoded, qlp::ExportFormat::Json, bytes);
    qlp::ImportProblems problems;
    const std::optional<qlp::ImportedSet> again = qlp::importJson(exported, imported.set.version, problems);
    if (!again) fail("the export of an accepted import is refused");
    if (qlp::importedBytes(*again, {}) != bytes) fail("the export of an accepted import does not rebuild its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const qlp::TaxFileVersion version : {qlp::TaxFileVersion::V26, qlp::TaxFileVersion::V25}) {
        qlp::ImportProblems jsonProblems, csvProblems;
        if (const auto imported = qlp::importJson(text, version, jsonProblems)) checkAccepted(*imported);
        if (const auto imported = qlp::importCsv(text, version, csvProblems)) checkAccepted(*imported);
    }
    return 0;
}
