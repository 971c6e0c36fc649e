#include "shell/company_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/text_helpers.h"
#include "files/company_tax_file.h"
#include "files/control_file.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/file_notices.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr std::string_view kControlFile = "CONTROL.DAT";

// Reads the open CONTROL.DAT (file 2) into list. A header count below 0 is
// taken as 0, above 99 as 99; the list ends early at the first record that
// is not wholly in the file. 0 or the DOS error of a failed read.
int readCompanyRecords(Ui& p, CompanyList& list) {
    std::vector<uint8_t> record;
    list.companyCount = 0;
    int error = readRecord(p, 2, 1, record);
    if (error == dos::kInputPastEnd) return 0;
    if (error != 0) return error;
    const int count = decodeControlCount(record);

    list.currentCompany = 0;
    for (int i = 1; i <= count; ++i) {
        error = readRecord(p, 2, i + 1, record);
        if (error == dos::kInputPastEnd) break;
        if (error != 0) return error;
        CompanyEntry& entry = list.companyList[i];
        ControlRecord company = decodeControlRecord(record);
        entry.name = std::move(company.name);
        entry.dataPath = std::move(company.dataPath);
        list.companyCount = i;
        if (trimBlanks(entry.name) == p.settings.companyName) list.currentCompany = i;
    }
    return 0;
}

}  // namespace

void readCompanyList(Ui& p) {
    CompanyList list;
    for (;;) {
        // Every failed open has shown its message; ENTER tries again (a file
        // that is not there may be restored meanwhile), ESC has ended the run.
        while (openSharedFile(p, kControlFile, 2, "", kControlRecordLength) != 0) {}
        list = CompanyList{};
        const int error = readCompanyRecords(p, list);
        p.closeFile(2);
        if (error == 0) break;
        const std::string message = "Error " + std::to_string(error) + " reading file CONTROL.DAT.";
        if (messageBox(p, message, "", kQuestionMode) == keys::kEsc) cancelProgram(p, message);
    }

    if (list.currentCompany == 0) list.currentCompany = 1;
    if (list.companyCount >= 1 && trimBlanks(list.companyList[1].name) == "INSTALLF") list.companyCount = 1;
    // The INSTALLF rule leaves one entry; a start-up company further down the
    // list must not be preselected beyond it.
    if (list.companyCount >= 1 && list.currentCompany > list.companyCount) list.currentCompany = 1;
    p.companies = std::move(list);
}

void selectCompany(Ui& p, int index) {
    if (index < 1 || index > p.companies.companyCount) return;
    const CompanyEntry& entry = p.companies.companyList[index];
    p.companies.currentCompany = index;
    p.settings.companyName = entry.name;
    p.settings.dataPath = trimBlanksAndNuls(entry.dataPath);
}

void determineCompanyVersion(Ui& p) {
    // An input open never creates the file; a missing one is reported later
    // by the company's open.
    p.closeFile(1);
    std::vector<uint8_t> start;
    p.files().readStart(taxFilePath(p.settings.dataPath), kTaxFileLayoutV26.marker.size(), start);
    const bool current = readTaxFileMarker(start).layout.version == TaxFileVersion::V26;
    p.taxSet.version = current ? TaxFileVersion::V26 : TaxFileVersion::V25;
    if (!current) p.reportOutput = ReportOutputChoice{};
}

}  // namespace qlp
