#include "session/session_fixture.h"

#include <sys/stat.h>

#include "base/settings.h"
#include "files/common_control_file.h"
#include "files/plain_common_file.h"
#include "shell/startup.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp::test {

TaxTable fixtureTable(const std::string& name, int32_t exemption, int32_t percent) {
    TaxTable table;
    table.name = name;
    table.wageBasis = "0";
    table.exemption = exemption;
    table.brackets[1] = {100000, 0, 0};
    table.brackets[2] = {kNoUpperBound, 0, percent};
    table.note = std::string(49, '.');
    return table;
}

namespace {
TaxTableSet baseSet(TaxFileVersion version) {
    TaxTableSet set;
    set.version = version;
    set.headerNumber1 = 4711;
    set.headerText1 = "CARRIED TEXT ONE";
    set.headerText2 = "CARRIED TEXT TWO";
    set.ficaRate1 = 7650;
    set.ficaRate2 = 7650;
    set.ficaLimit = 5340000;  // the 1991 limits
    set.ficaExtraLimit = 700000;
    set.headerNumber2 = -2;
    set.headerNumber3 = 99;
    set.socialSecurityRate1 = 6200;
    set.socialSecurityRate2 = 6200;
    set.socialSecurityLimit = 5340000;
    set.medicareRate1 = 1450;
    set.medicareRate2 = 1450;
    set.medicareLimit = 12500000;
    set.slots[1] = fixtureTable("FD010191: FEDERAL WITHHOLDING - SINGLE", 215000, 1500000);
    set.slots[2] = fixtureTable("FD020191: FEDERAL WITHHOLDING - MARRIED, JOINT", 215000, 1500000);
    set.tableCount = 2;
    return set;
}
}  // namespace

Installation::Installation() : company1(baseSet(TaxFileVersion::V26)), company2(baseSet(TaxFileVersion::V25)) {
    for (int s : {1, 2}) company2.slots[s].note = std::string(66, '.');
    write();
}

void Installation::write() {
    Settings settings;
    settings.companyName = "Harbor Lane Bakery";
    settings.dataPath = "CO1\\";
    settings.workingDate = 920615;
    settings.colours = ColourScheme::colour();
    settings.lastPeriod = 12;
    writeFile(dir.file("COMMON.DAT"),
              extended ? encodeExtendedCommonFile(settings) : encodePlainCommonRecord(settings));
    if (extended) writeFile(dir.file("QLBNK.DAT"), "");

    std::vector<uint8_t> control(52 * 3, ' ');
    control[0] = 2;
    control[1] = 0;
    putText(control, 52, "Harbor Lane Bakery", 30);
    putText(control, 52 + 31, "CO1\\", 21);
    putText(control, 104, "Pine Ridge Tool Supply", 30);
    putText(control, 104 + 31, "CO2\\", 21);
    writeFile(dir.file("CONTROL.DAT"), control);

    ::mkdir(dir.file("CO1").c_str(), 0755);
    ::mkdir(dir.file("CO2").c_str(), 0755);
    writeFile(dir.file("CO1/PRTAX.DAT"), encodeTaxFileV26(company1, {}));
    writeFile(dir.file("CO2/PRTAX.DAT"), encodeTaxFileV25(company2, {}));
}

std::vector<uint8_t> Installation::companyFileBytes(int company) const {
    return readFile(dir.file(company == 1 ? "CO1/PRTAX.DAT" : "CO2/PRTAX.DAT"));
}

TaxTableSet Installation::readCompany(int company) const {
    TaxTableSet set;
    const std::vector<uint8_t> bytes = companyFileBytes(company);
    const TaxFileStatus status = company == 1 ? decodeTaxFileV26(bytes, set) : decodeTaxFileV25(bytes, set);
    EXPECT_EQ(status, TaxFileStatus::Read) << "company " << company << " file no longer reads";
    return set;
}

ProgramExit Installation::run(HeadlessPlatform& platform) const { return runProgram(platform, "/NOPIC"); }

}  // namespace qlp::test
