// The company's PRTAX.DAT between two writers: a session never writes over
// a change another program made after the session read the file, and a
// second session of this program is kept off the company while one runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sstream>

#include "base/text_helpers.h"
#include "commands/import_command.h"
#include "commands/table_fixtures.h"
#include "files/company_tax_file.h"
#include "input/key_codes.h"
#include "session/session_fixture.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::Installation;
using test::rowText;

std::string boxLine(const TextScreen& s, int row) { return trimBlanks(rowText(s, row, 11, 69)); }

// What the payroll program (which takes no lock) could write meanwhile: a
// new table in slot 4.
std::vector<uint8_t> payrollWrite(const Installation& installation, int company) {
    TaxTableSet set = installation.readCompany(company);
    set.slots[4] = test::fixtureTable("IL010192: WRITTEN BY THE PAYROLL PROGRAM", 100000, 300000);
    set.tableCount = 4;
    const std::vector<uint8_t> old = installation.companyFileBytes(company);
    return company == 1 ? encodeTaxFileV26(set, old) : encodeTaxFileV25(set, old);
}

// A session installs WI04 while another program writes the file; F10 then
// writes nothing, the notice says why, and the session goes on with its
// change, which a second F10 cannot force through either.
TEST(CompanyTaxFile, ChangeByAnotherProgramAfterTheReadIsNeverOverwritten) {
    for (const int company : {1, 2}) {
        SCOPED_TRACE("company " + std::to_string(company));
        Installation installation;
        HeadlessPlatform platform;
        if (company == 2) platform.key(keys::kDown);
        platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
        platform.type("WI04").key(keys::kEnter);
        std::vector<uint8_t> theirs;
        const std::string file = installation.dir.file(company == 1 ? "CO1/PRTAX.DAT" : "CO2/PRTAX.DAT");
        platform.key(keys::kF10, [&](const TextScreen&) {
            theirs = payrollWrite(installation, company);
            test::writeFile(file, theirs);
        });
        auto changedNotice = [](const TextScreen& s) {
            EXPECT_EQ(boxLine(s, 12), kTaxFileChangedLine1);
            EXPECT_EQ(boxLine(s, 13), kTaxFileChangedLine2);
        };
        platform.key(keys::kEnter, changedNotice);
        // Back in the session with WI04 still in slot 3; F10 again is refused the same way.
        platform.key(keys::kF10, [](const TextScreen& s) {
            EXPECT_NE(rowText(s, 6).find("WI04"), std::string::npos) << rowText(s, 6);
            EXPECT_EQ(trimBlanks(rowText(s, 12, 11, 69)).find("Tax tables NOT saved"), std::string::npos);
        });
        platform.key(keys::kEsc, changedNotice);
        platform.key(keys::kEsc).key(keys::kEnter);  // leave the session
        const ProgramExit exit = installation.run(platform);
        EXPECT_EQ(exit.status, kExitDone);
        EXPECT_EQ(installation.companyFileBytes(company), theirs);
    }
}

// A file deleted or rewritten with the same bytes: the first counts as
// changed, the second loses nothing and the save goes ahead.
TEST(CompanyTaxFile, OnlyADifferenceInTheFileStopsTheWrite) {
    Installation installation;
    const std::string file = installation.dir.file("CO1/PRTAX.DAT");
    const std::vector<uint8_t> original = installation.companyFileBytes(1);
    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.dataPath = "CO1\\";
    p.taxSet.version = TaxFileVersion::V26;
    ASSERT_EQ(openCompanyTaxFile(p), TaxFileStatus::Read);
    p.taxSet.slots[1].name = "FD010192: CHANGED HERE";

    test::writeFile(file, original);  // written again with the same bytes
    ASSERT_EQ(writeCompanyTaxFile(p).error, 0);
    EXPECT_EQ(installation.readCompany(1).slots[1].name, "FD010192: CHANGED HERE");
    // What this session wrote is what it now expects: a second write goes ahead.
    p.taxSet.slots[2].name = "FD020192: CHANGED AGAIN";
    ASSERT_EQ(writeCompanyTaxFile(p).error, 0);

    std::vector<uint8_t> grown = installation.companyFileBytes(1);
    grown.push_back(0);  // a byte past the records: a different file
    test::writeFile(file, grown);
    EXPECT_EQ(writeCompanyTaxFile(p).error, kTaxFileChanged);
    EXPECT_EQ(installation.companyFileBytes(1), grown);

    ::unlink(file.c_str());
    EXPECT_EQ(writeCompanyTaxFile(p).error, kTaxFileChanged);
    EXPECT_FALSE(test::pathExists(file));
}

// Two sessions of this program: the second is told at the company choice,
// ENTER tries again (and gets in once the first has gone), ESC ends it.
TEST(CompanyTaxFile, SecondSessionOnTheCompanyIsToldItIsInUse) {
    Installation installation;
    auto first = std::make_unique<HeadlessPlatform>();
    auto holder = std::make_unique<Ui>(*first);
    holder->settings.dataPath = "CO1\\";
    holder->taxSet.version = TaxFileVersion::V26;
    ASSERT_EQ(openCompanyTaxFile(*holder), TaxFileStatus::Read);

    HeadlessPlatform second;
    auto inUse = [](const TextScreen& s) {
        EXPECT_EQ(boxLine(s, 12), kFilesInUseLine1);
        EXPECT_EQ(boxLine(s, 13), kFilesInUseLine2);
    };
    second.key(keys::kEnter);  // the first company
    second.key(keys::kEnter, inUse);
    second.key(keys::kEnter, [&](const TextScreen& s) {
        inUse(s);  // still held: asked again
        holder.reset();
    });
    // In the session now: the other company is not held at all.
    second.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_NE(rowText(s, 23).find("Do you wish to update the fica rates"), std::string::npos) << rowText(s, 23);
    });
    second.key(keys::kEnter);
    EXPECT_EQ(installation.run(second).status, kExitDone);

    Ui again(*first);
    again.settings.dataPath = "CO1\\";
    again.taxSet.version = TaxFileVersion::V26;
    ASSERT_EQ(openCompanyTaxFile(again), TaxFileStatus::Read);
    HeadlessPlatform third;
    third.key(keys::kEnter).key(keys::kEsc, inUse);
    const ProgramExit exit = installation.run(third);
    EXPECT_EQ(exit.status, kExitError);
    EXPECT_EQ(exit.lines, std::vector<std::string>{"Quillbook Plus cancelled."});
    EXPECT_EQ(trimBlanks(rowText(third.screen(), 1)), "");
}

// A file renamed in under a running session (by a program that takes no
// lock) leaves the session's hold on the company: a second session is still
// kept off.
TEST(CompanyTaxFile, TheHoldOutlastsAFileRenamedInUnderIt) {
    Installation installation;
    HeadlessPlatform first;
    Ui holder(first);
    holder.settings.dataPath = "CO1\\";
    holder.taxSet.version = TaxFileVersion::V26;
    ASSERT_EQ(openCompanyTaxFile(holder), TaxFileStatus::Read);
    const std::string file = installation.dir.file("CO1/PRTAX.DAT");
    test::writeFile(file + ".copy", installation.companyFileBytes(1));
    ASSERT_EQ(::rename((file + ".copy").c_str(), file.c_str()), 0);

    HeadlessPlatform second;
    second.key(keys::kEnter).key(keys::kEsc, [](const TextScreen& s) { EXPECT_EQ(boxLine(s, 12), kFilesInUseLine1); });
    EXPECT_EQ(installation.run(second).status, kExitError);
}

// An import of company 1's tables with a table in slot 3, as --import runs it, on
// the given file system; its status and what it said.
struct ImportRun {
    int status = -1;
    std::string err;
};

class CompanyImport {
public:
    explicit CompanyImport(const Installation& installation) : target_(installation.dir.file("CO1/PRTAX.DAT")) {
        TaxTableSet set = installation.readCompany(1);
        set.slots[3] = test::fixtureTable("IL010192: WRITTEN BY AN IMPORT", 100000, 300000);
        set.tableCount = 3;
        const std::string theirs = installation.dir.file("theirs.dat");
        test::writeFile(theirs, encodeTaxFileV26(set, installation.companyFileBytes(1)));
        export_ = installation.dir.file("theirs.json");
        const test::CommandRun exported = test::runCommand({"--export", theirs, "--output", export_});
        EXPECT_EQ(exported.status, 0) << exported.err;
    }
    ImportRun run(DosFileSystem& files) const {
        std::ostringstream out, err;
        ImportRun r;
        r.status = runImport({.file = export_, .into = target_}, files, out, err, builtInCatalogue());
        r.err = err.str();
        return r;
    }
    ImportRun run() const {
        DosFileSystem files;
        return run(files);
    }

private:
    std::string target_;
    std::string export_;
};

void expectRefusedAsInUse(const ImportRun& r) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("qlptax: "), 0u) << r.err;
    EXPECT_NE(r.err.find(": in use: a session of this company"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A session holds the company from its read to its end: an import while it
// is open, and one while its save renames the new file in, are refused with
// one line; the save is kept whole, and once the session has ended an
// import goes ahead.
TEST(CompanyTaxFile, AnImportIsRefusedWhileASessionHoldsTheCompany) {
    Installation installation;
    const CompanyImport import(installation);
    HeadlessPlatform platform;
    platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    platform.type("WI04").key(keys::kEnter);
    int importsDuringTheRename = 0;
    platform.key(keys::kF10, [&](const TextScreen&) {
        expectRefusedAsInUse(import.run());
        platform.files().setBeforeRename([&] {
            ++importsDuringTheRename;
            expectRefusedAsInUse(import.run());
        });
    });
    platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_EQ(boxLine(s, 12), "Tax table changes have been recorded in Quillbook");
    });
    EXPECT_EQ(installation.run(platform).status, kExitDone);
    EXPECT_EQ(importsDuringTheRename, 1);
    const TaxTableSet saved = installation.readCompany(1);
    EXPECT_EQ(saved.slots[3].name.substr(0, 8), "WI040681");

    const ImportRun after = import.run();
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(installation.readCompany(1).slots[3].name, "IL010192: WRITTEN BY AN IMPORT");
}

// An import holds the company while it replaces the file: a session that
// opens the company meanwhile is told it is in use (ESC ends it, nothing
// written); a session after it works on what the import wrote, and its save
// keeps both.
TEST(CompanyTaxFile, ASessionCannotOpenTheCompanyWhileAnImportReplacesIt) {
    Installation installation;
    const CompanyImport import(installation);
    DosFileSystem files;
    int sessionsDuringTheRename = 0;
    files.setBeforeRename([&] {
        ++sessionsDuringTheRename;
        HeadlessPlatform during;
        during.key(keys::kEnter).key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_EQ(boxLine(s, 12), kFilesInUseLine1);
            EXPECT_EQ(boxLine(s, 13), kFilesInUseLine2);
        });
        const ProgramExit exit = installation.run(during);
        EXPECT_EQ(exit.status, kExitError);
        EXPECT_EQ(exit.lines, std::vector<std::string>{"Quillbook Plus cancelled."});
    });
    const ImportRun imported = import.run(files);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(sessionsDuringTheRename, 1);

    HeadlessPlatform after;
    after.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
    after.key(keys::kDown).type("WI04").key(keys::kEnter).key(keys::kF10).key(keys::kEnter);
    EXPECT_EQ(installation.run(after).status, kExitDone);
    const TaxTableSet saved = installation.readCompany(1);
    EXPECT_EQ(saved.slots[3].name, "IL010192: WRITTEN BY AN IMPORT");
    EXPECT_EQ(saved.slots[4].name.substr(0, 8), "WI040681");
}

// A program that takes no lock writes the file while an import replaces
// it: the import keeps that write and says so.
TEST(CompanyTaxFile, AnImportNeverUndoesAWriteItDidNotSee) {
    Installation installation;
    const CompanyImport import(installation);
    const std::string file = installation.dir.file("CO1/PRTAX.DAT");
    std::vector<uint8_t> theirs;
    DosFileSystem files;
    files.setBeforeRename([&] {
        theirs = payrollWrite(installation, 1);
        theirs.push_back(0);
        test::writeFile(file, theirs);
    });
    const ImportRun r = import.run(files);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("changed by another program during the import; nothing imported"), std::string::npos) << r.err;
    EXPECT_EQ(installation.companyFileBytes(1), theirs);
}

}  // namespace
}  // namespace qlp
