#include "commands/check_command.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/text_helpers.h"
#include "commands/catalogue_examples.h"
#include "commands/table_file.h"
#include "platform/dos_files.h"
#include "taxdata/catalogue_file.h"
#include "taxdata/table_check.h"

namespace qlp {

namespace {

constexpr int kNoErrors = 0;  // clean, or warnings only
constexpr int kErrors = 1;
constexpr int kUnusable = 2;
// As for --catalogue: a catalogue file is far smaller than this.
constexpr size_t kLargestCheckedFile = 16 * 1024 * 1024;

int report(const std::vector<CheckFinding>& findings, std::ostream& out) {
    for (const CheckFinding& finding : findings) out << findingText(finding) << '\n';
    out << findingsSummary(findings) << '\n';
    return hasErrors(findings) ? kErrors : kNoErrors;
}

}  // namespace

int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    DosFileSystem files;
    std::vector<uint8_t> bytes;
    if (const int error = readHostBytes(files, options.file, kLargestCheckedFile + 1, bytes)) {
        err << "qlptax: " << options.file << ": cannot read it: " << fileErrorText(error) << '\n';
        return kUnusable;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (readTaxFileMarker(bytes).taxFile) {
        TaxTableSet set;
        if (const TaxFileOutcome read = readHostTaxFile(files, options.file, set); !read.read()) {
            err << "qlptax: " << options.file << ": " << taxFileRefusal(options.file, read) << '\n';
            return kUnusable;
        }
        return report(checkTaxSet(set, catalogue), out);
    }
    if (bytes.size() > kLargestCheckedFile) {
        err << "qlptax: " << options.file << ": too large for a catalogue file\n";
        return kUnusable;
    }
    std::unique_ptr<CatalogueFile> file;
    try {
        file = std::make_unique<CatalogueFile>(text);
    } catch (const std::exception& e) {
        err << "qlptax: " << options.file << ": neither a payroll tax table file nor a catalogue file (" << e.what()
            << ")\n";
        return kUnusable;
    }
    // Every source of findings about the catalogue goes into one list.
    const CatalogueSource source = file->source();
    std::vector<CheckFinding> findings = checkCatalogue(source, notCumulativeKeys(*source.data));
    // The catalogue's worked examples, each worked again from its tables.
    for (CheckFinding& finding : checkCatalogueExamples(source)) findings.push_back(std::move(finding));
    return report(findings, out);
}

}  // namespace qlp
