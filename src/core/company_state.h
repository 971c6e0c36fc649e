// The package's company list as read from CONTROL.DAT, and where the print
// command's next report goes.
#pragma once

#include <array>
#include <string>

namespace qlp {

constexpr int kMaxCompanies = 99;
constexpr int kControlRecordLength = 52;

struct CompanyEntry {
    std::string name;      // the 30 characters as read
    std::string dataPath;  // trimmed of blanks and tabs
};

struct CompanyList {
    std::array<CompanyEntry, kMaxCompanies + 1> companyList;  // 1..99
    int companyCount = 0;
    int currentCompany = 0;  // 1-based; the company the picker preselects
};

// Where the print command's next report goes: destination 1 (a printer) on
// printer 1 unless the user chooses otherwise.
struct ReportOutputChoice {
    int destination = 1;  // 0 screen, 1 printer or file
    int printerNumber = 1;
    bool operator==(const ReportOutputChoice&) const = default;
};

}  // namespace qlp
