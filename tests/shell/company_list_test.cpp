#include "shell/company_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/program_exit.h"
#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

struct Company {
    std::string name;
    std::string path;
};

// CONTROL.DAT as the package writes it: a header record with the count and
// one 52-byte record per company.
std::vector<uint8_t> controlFile(int headerCount, const std::vector<Company>& companies) {
    std::vector<uint8_t> bytes(52 * (companies.size() + 1), ' ');
    test::putInt16(bytes, 0, headerCount);
    test::putText(bytes, 2, "QLBCTRL", 8);
    test::putText(bytes, 10, "0001", 4);
    for (size_t i = 0; i < companies.size(); ++i) {
        const size_t at = 52 * (i + 1);
        test::putText(bytes, at, companies[i].name, 30);
        test::putText(bytes, at + 31, companies[i].path, 21);
    }
    return bytes;
}

std::vector<Company> numberedCompanies(int count) {
    std::vector<Company> companies;
    for (int i = 1; i <= count; ++i)
        companies.push_back({"Company " + std::to_string(i), "CO" + std::to_string(i) + "\\"});
    return companies;
}

struct Rig : test::ProgramRig {
    test::TempDir dir;
    void writeControl(const std::vector<uint8_t>& bytes) { test::writeFile(dir.file("CONTROL.DAT"), bytes); }
    std::string name(int i) const { return p.companies.companyList[i].name; }
};

bool screenShows(const TextScreen& s, const std::string& text) {
    for (int row = 1; row <= TextScreen::kRows; ++row)
        if (s.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(CompanyList, ReadsNamesAndPathsAndPreselectsTheStartUpCompany) {
    Rig rig;
    rig.writeControl(controlFile(4, {{"Harbor Lane Bakery", " CO1\\ \t"},
                                     {"Pine Ridge Tool Supply", "C:\\QLB\\CO2\\"},
                                     {"  Harbor Lane Bakery", "CO3\\"},
                                     {"harbor lane bakery", "CO4\\"}}));
    rig.p.settings.companyName = "Harbor Lane Bakery";
    readCompanyList(rig.p);
    const CompanyList& list = rig.p.companies;
    EXPECT_EQ(list.companyCount, 4);
    EXPECT_EQ(rig.name(1), "Harbor Lane Bakery            ");  // the 30 characters as read
    EXPECT_EQ(list.companyList[1].dataPath, "CO1\\");
    EXPECT_EQ(list.companyList[2].dataPath, "C:\\QLB\\CO2\\");
    // Entries 1 and 3 match once trimmed (the last one wins); entry 4
    // differs in letter case.
    EXPECT_EQ(list.currentCompany, 3);
    EXPECT_FALSE(rig.p.openFiles[2]);
    EXPECT_EQ(rig.p.recordLength[2], 52);  // opened as a random file of 52-byte records

    rig.p.settings.companyName = "Nobody Ltd";
    readCompanyList(rig.p);
    EXPECT_EQ(rig.p.companies.currentCompany, 1);
}

TEST(CompanyList, CountsAreCappedAndNeverReadPastTheEnd) {
    struct Case {
        const char* what;
        int headerCount;
        int records;
        size_t cutBytes;  // taken off the end of the file
        int count;
    } cases[] = {
        {"150 companies", 150, 150, 0, 99},           {"count below 0", -3, 2, 0, 0},
        {"fewer records than the count", 5, 2, 0, 2}, {"last record cut short", 3, 3, 10, 2},
        {"no company records", 0, 0, 0, 0},           {"header cut short", 2, 0, 40, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        std::vector<uint8_t> bytes = controlFile(c.headerCount, numberedCompanies(c.records));
        bytes.resize(bytes.size() - c.cutBytes);
        rig.writeControl(bytes);
        readCompanyList(rig.p);
        EXPECT_EQ(rig.p.companies.companyCount, c.count) << c.what;
        EXPECT_EQ(rig.p.companies.currentCompany, 1) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(trimBlanks(rig.name(c.count)), "Company " + std::to_string(c.count)) << c.what;
        }
    }
}

TEST(CompanyList, InstallfFirstOffersOnlyThatEntry) {
    Rig rig;
    rig.writeControl(controlFile(3, {{"INSTALLF", "INSTALL\\"}, {"Company 2", "CO2\\"}, {"Company 3", "CO3\\"}}));
    rig.p.settings.companyName = "Company 3";
    readCompanyList(rig.p);
    EXPECT_EQ(rig.p.companies.companyCount, 1);
    // The start-up company lies beyond the one entry offered.
    EXPECT_EQ(rig.p.companies.currentCompany, 1);

    // Only the first entry counts, and only the exact name.
    rig.writeControl(controlFile(2, {{"Company 1", "CO1\\"}, {"INSTALLF", "INSTALL\\"}}));
    readCompanyList(rig.p);
    EXPECT_EQ(rig.p.companies.companyCount, 2);
    rig.writeControl(controlFile(2, {{"Installf", "CO1\\"}, {"Company 2", "CO2\\"}}));
    readCompanyList(rig.p);
    EXPECT_EQ(rig.p.companies.companyCount, 2);
}

TEST(CompanyList, SelectingACompanyDropsTheNulsOfItsPath) {
    Rig rig;
    std::vector<uint8_t> bytes = controlFile(2, {{"Company 1", "CO1\\"}, {"Company 2", ""}});
    const std::string padded = std::string("CO2\\") + std::string(17, '\0');
    std::copy(padded.begin(), padded.end(), bytes.begin() + 104 + 31);
    rig.writeControl(bytes);
    readCompanyList(rig.p);
    selectCompany(rig.p, 2);
    EXPECT_EQ(rig.p.settings.dataPath, "CO2\\");
    EXPECT_EQ(rig.p.settings.companyName, "Company 2                     ");
    EXPECT_EQ(rig.p.companies.currentCompany, 2);
    // An index outside the list changes nothing.
    selectCompany(rig.p, 3);
    selectCompany(rig.p, 0);
    EXPECT_EQ(rig.p.settings.dataPath, "CO2\\");
}

TEST(CompanyList, MissingControlFileAsksAndRetriesOnEnter) {
    Rig rig;
    const std::vector<uint8_t> bytes = controlFile(1, {{"Company 1", "CO1\\"}});
    int boxes = 0;
    // The user restores the file while the second message is up.
    auto expectBox = [&](const TextScreen& s) {
        ++boxes;
        EXPECT_TRUE(screenShows(s, "*ERROR* File Not Found - CONTROL.DAT")) << s.dump();
        if (boxes == 2) rig.writeControl(bytes);
    };
    rig.platform.key(keys::kEnter, expectBox).key(keys::kEnter, expectBox);
    readCompanyList(rig.p);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(rig.p.companies.companyCount, 1);
    EXPECT_EQ(trimBlanks(rig.name(1)), "Company 1");
}

TEST(CompanyList, EscAtTheMessageEndsTheProgram) {
    Rig rig;
    rig.platform.key(keys::kEsc);
    try {
        readCompanyList(rig.p);
        FAIL() << "readCompanyList returned without a company list";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.lines,
                  (std::vector<std::string>{"*ERROR* File Not Found - CONTROL.DAT", "", "cancelled by user."}));
    }
    EXPECT_FALSE(test::pathExists(rig.dir.file("CONTROL.DAT")));
}

TEST(CompanyList, ReadErrorIsShownAndRetried) {
    Rig rig;
    rig.writeControl(controlFile(2, numberedCompanies(2)));
    rig.p.files().failOperation(3, dos::kDeviceIoError);  // open, header, first company
    bool shown = false;
    rig.platform.key(keys::kEnter,
                     [&](const TextScreen& s) { shown = screenShows(s, "Error 57 reading file CONTROL.DAT."); });
    readCompanyList(rig.p);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rig.p.companies.companyCount, 2);
}

TEST(CompanyVersion, MarkerOfTheCompanysTaxFile) {
    struct Case {
        const char* content;  // nullptr: no file
        TaxFileVersion version;
    } cases[] = {
        {"PRTAX.V26 and the rest", TaxFileVersion::V26},
        {"prtax.v26", TaxFileVersion::V26},
        {"PRTAX.V25 and the rest", TaxFileVersion::V25},
        {"PRTAX.V2", TaxFileVersion::V25},
        {"", TaxFileVersion::V25},
        {nullptr, TaxFileVersion::V25},
    };
    for (const Case& c : cases) {
        Rig rig;
        ::mkdir(rig.dir.file("CO1").c_str(), 0755);
        if (c.content) test::writeFile(rig.dir.file("CO1/PRTAX.DAT"), std::string(c.content));
        rig.p.settings.dataPath = "co1\\";
        rig.p.taxSet.version = c.version == TaxFileVersion::V26 ? TaxFileVersion::V25 : TaxFileVersion::V26;
        rig.p.reportOutput = ReportOutputChoice{0, 2};
        determineCompanyVersion(rig.p);
        const std::string what = c.content ? std::string("'") + c.content + "'" : "no file";
        EXPECT_EQ(rig.p.taxSet.version, c.version) << what;
        // V25 resets the report output to printer 1; V26 keeps the choice.
        EXPECT_EQ(rig.p.reportOutput,
                  c.version == TaxFileVersion::V25 ? ReportOutputChoice{} : (ReportOutputChoice{0, 2}))
            << what;
        EXPECT_EQ(test::pathExists(rig.dir.file("CO1/PRTAX.DAT")), c.content != nullptr) << what;
        EXPECT_FALSE(rig.p.openFiles[1]);
    }
}

}  // namespace
}  // namespace qlp
