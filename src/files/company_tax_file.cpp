#include "files/company_tax_file.h"

#include <optional>
#include <utility>

#include "core/program.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

const TaxFileLayout& layoutOf(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kTaxFileLayoutV26 : kTaxFileLayoutV25;
}

}  // namespace

std::string taxFilePath(std::string_view dataPath) { return std::string(dataPath) + std::string(kTaxFileName); }

DosLockResult lockCompanyTaxFile(Program& p) {
    p.companyFile.taxFileLock.reset();
    return p.files().lockFile(taxFilePath(p.settings.dataPath), p.companyFile.taxFileLock);
}

TaxFileOutcome readCompanyTaxFile(Program& p) {
    p.closeFile(1);
    TaxFileSnapshot seen;
    TaxFileOutcome outcome =
        readTaxFile(p.files(), taxFilePath(p.settings.dataPath), p.taxSet, layoutOf(p.taxSet.version), &seen);
    p.companyFile.taxFileRead = std::move(seen);
    return outcome;
}

TaxFileWrite writeCompanyTaxFile(Program& p) {
    p.closeFile(1);
    std::optional<TaxFileSnapshot>& read = p.companyFile.taxFileRead;
    const int error = writeTaxFile(p.files(), taxFilePath(p.settings.dataPath), p.taxSet, layoutOf(p.taxSet.version),
                                   read ? &*read : nullptr);
    return TaxFileWrite{error, error != 0 && p.files().newFileRefused()};
}

}  // namespace qlp
