// An accepted catalogue through the commands that use it: --export-builtin
// as JSON that parses and lists every table of the catalogue and as CSV whose
// rows all have the heading's fields; --show of a company file of each layout
// in the catalogue's report layout, as text that cannot act on a terminal;
// --print-tables for a company of each layout, which prints or refuses with
// one line. A catalogue the checks refuse is never used.
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_outputs.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_file.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {
namespace {

TaxTable companyTable(const std::string& name) {
    TaxTable table;
    table.name = name;
    table.wageBasis = "G";
    table.amountType = "0";
    table.exemption = 230000;
    table.brackets[1] = {245000, 0, 0};
    table.brackets[2] = {kNoUpperBound, 304500, 2800000};
    return table;
}

// Company files of both layouts, written once into the work directory.
void writeCompanyFiles() {
    static bool written = false;
    if (written) return;
    TaxTableSet set;
    set.ficaRate1 = 7650;
    set.ficaLimit = 5550000;
    set.slots[1] = companyTable("FD010392: FEDERAL WITHHOLDING - SINGLE");
    set.slots[2] = companyTable("FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT");
    set.slots[3] = companyTable("WI040192H: WISCONSIN");
    set.tableCount = 3;
    set.version = TaxFileVersion::V26;
    fuzz::writeFile("v26.dat", encodeTaxFileV26(set, {}));
    set.version = TaxFileVersion::V25;
    fuzz::writeFile("v25.dat", encodeTaxFileV25(set, {}));
    written = true;
}

void checkExports(CatalogueSource source) {
    const fuzz::CommandRun json = fuzz::runCommand({"--export-builtin"}, source);
    fuzz::require(json.status == kCommandDone && json.err.empty(),
                  "--export-builtin exports an accepted catalogue");
    const nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
    fuzz::require(!j.is_discarded(), "the JSON export parses");
    fuzz::require(j.contains("tables") && j["tables"].is_array() &&
                      j["tables"].size() == 2 + source.index->stateTables.size(),
                  "the JSON lists both federal tables and every state and local table");
    const fuzz::CommandRun csv = fuzz::runCommand({"--export-builtin", "--format", "csv"}, source);
    fuzz::require(csv.status == kCommandDone && csv.err.empty(), "--export-builtin exports CSV");
    fuzz::require(fuzz::validUtf8(csv.out), "the CSV export is UTF-8");
    fuzz::requireRectangularCsv(csv.out, "every CSV row has the heading's fields");
}

void checkShowAndPrint(CatalogueSource source) {
    for (const char* file : {"v26.dat", "v25.dat"}) {
        const fuzz::CommandRun shown = fuzz::runCommand({"--show", file}, source);
        fuzz::require(shown.status == kCommandDone && shown.err.empty(), "--show works with an accepted catalogue");
        fuzz::requireTerminalSafe(shown.out, "--show prints nothing a terminal acts on");
    }
    for (const char* version : {"V26", "V25"}) {
        const fuzz::CommandRun printed = fuzz::runCommand({"--print-tables", "--company-version", version}, source);
        if (printed.status == kCommandDone) {
            fuzz::require(!printed.out.empty() && printed.err.empty(), "--print-tables prints the report");
        } else {
            fuzz::require(printed.status == kCommandFailed, "--print-tables fails with status 1");
            fuzz::requireOneLineRefusal(printed, "--print-tables refuses with one line");
        }
    }
}

}  // namespace
}  // namespace qlp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    // A few tables are enough to reach every path; a larger catalogue only
    // makes each run slower.
    if (size > 16 * 1024) return 0;
    writeCompanyFiles();
    std::unique_ptr<CatalogueFile> catalogue;
    try {
        catalogue = std::make_unique<CatalogueFile>(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    checkExports(catalogue->source());
    checkShowAndPrint(catalogue->source());
    return 0;
}
