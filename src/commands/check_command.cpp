#include "commands/check_command.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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
    std::string text;
    if (const int error = readHostText(files, options.file, kLargestCheckedFile + 1, text)) {
        err << "qlptax: " << options.file << ": cannot read it: " << fileErrorText(error) << '\n';
        return kUnusable;
    }
    if (readTaxFileMarker({reinterpret_cast<const uint8_t*>(text.data()), text.size()}).taxFile) {
        TaxTableSet set;
        if (const TaxFileOutcome read = readHostTaxFile(files, options.file, set); !read.read()) {
            err << "qlptax: " << options.file << ": " << taxFileRefusal(options.file, read) << '\n';
            return kUnusable;
        }
        return report(checkTaxSet(set, catalogue), out);
    }
    if (text.size() > kLargestCheckedFile) {
        err << "qlptax: " << options.file << ": too large for a catalogue file\n";
        return kUnusable;
    }
    std::unique_ptr<CatalogueFile> file;
    try {
        file = std::make_unique<CatalogueFile>(std::move(text));
    } catch (const std::exception& e) {
        err << "qlptax: " << options.file << ": neither a payroll tax table file nor a catalogue file (" << e.what()
            << ")\n";
        return kUnusable;
    }
    // The findings are written as they are found, then counted.
    const CatalogueSource source = file->source();
    size_t errors = 0;
    size_t warnings = 0;
    const auto write = [&](const CheckFinding& finding) {
        out << findingText(finding) << '\n';
        ++(finding.kind == FindingKind::Error ? errors : warnings);
    };
    checkCatalogue(source, notCumulativeKeys(*source.data), write);
    // The catalogue's worked examples, each worked again from its tables.
    for (const CheckFinding& finding : checkCatalogueExamples(source)) write(finding);
    out << findingsSummary(errors, warnings) << '\n';
    return errors > 0 ? kErrors : kNoErrors;
}

}  // namespace qlp
