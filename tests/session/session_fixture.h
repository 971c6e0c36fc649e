// A package installation in a temporary directory for whole-session tests:
// COMMON.DAT, CONTROL.DAT and two companies with their PRTAX.DAT files.
#pragma once

#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "shell/main_flow.h"
#include "taxdata/tax_table.h"
#include "test_support.h"

namespace qlp::test {

// A table as the payroll program could have left it.
TaxTable fixtureTable(const std::string& name, int32_t exemption, int32_t percent);

struct Installation {
    TempDir dir;
    bool extended = false;
    // Company 1 "Harbor Lane Bakery" in CO1\ (V26), company 2 "Pine Ridge
    // Tool Supply" in CO2\ (V25).
    TaxTableSet company1;
    TaxTableSet company2;

    Installation();
    // Writes everything; call after changing the sets.
    void write();
    std::vector<uint8_t> companyFileBytes(int company) const;
    TaxTableSet readCompany(int company) const;
    // Runs the program with "/NOPIC" on the given platform.
    ProgramExit run(HeadlessPlatform& platform) const;
};

}  // namespace qlp::test
