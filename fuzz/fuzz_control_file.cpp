// CONTROL.DAT through the real company list reader: any content gives a
// list of 0 to 99 companies with a valid preselection, and is never written.
#include "fuzz_support.h"
#include "platform/headless_platform.h"
#include "shell/company_list.h"
#include "widgets/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    const std::vector<uint8_t> bytes(data, data + size);
    fuzz::writeFile("CONTROL.DAT", bytes);

    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.companyName = "Harbor Lane Bakery";
    readCompanyList(p);
    const CompanyList& list = p.companies;
    fuzz::require(list.companyCount >= 0 && list.companyCount <= kMaxCompanies, "0 to 99 companies");
    fuzz::require(list.currentCompany >= 1 && (list.companyCount == 0 || list.currentCompany <= list.companyCount),
                  "the preselection is in the list");
    for (int i = 1; i <= list.companyCount; ++i) {
        selectCompany(p, i);
        fuzz::require(p.settings.dataPath.size() <= 21, "a data path of at most 21 characters");
    }
    fuzz::require(fuzz::readFile("CONTROL.DAT") == bytes, "CONTROL.DAT is never written");
    return 0;
}
