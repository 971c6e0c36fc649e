// Built and linked against the tax data library alone (platform, base and
// taxdata, no screen and no program context): proves that a small tool, a
// fuzzer or an export can decode a company file and load built-in tables.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {
namespace {

TEST(TaxDataAlone, WritesReadsAndLoadsBuiltInTables) {
    char pattern[] = "/tmp/qlptax-alone-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    DosFileSystem files;

    TaxState state;
    installBuiltInTable(state, 1, federalTable(state, 1));
    const TableFind wi04 = findBuiltInTable(state, "WI04", "");
    ASSERT_TRUE(wi04.found());
    installBuiltInTable(state, 2, wi04.table);
    loadBuiltInFica(state);
    state.taxSet.tableCount = 2;
    ASSERT_EQ(writeTaxFile(files, "PRTAX.DAT", state.taxSet, kTaxFileLayoutV26), 0);

    TaxTableSet back;
    ASSERT_EQ(readTaxFile(files, "prtax.dat", back, kTaxFileLayoutV26).status, TaxFileStatus::Read);
    EXPECT_EQ(back.tableCount, 2);
    EXPECT_EQ(back.slots[1].name.substr(0, 4), "FD01");
    EXPECT_EQ(back.slots[2].name.substr(0, 4), "WI04");
    EXPECT_EQ(back.ficaRate1, state.taxSet.ficaRate1);
    // Everything but the reserved note bytes, which the file pads.
    TaxTable expected = state.taxSet.slots[2];
    expected.note = back.slots[2].note;
    EXPECT_EQ(back.slots[2], expected);
    // The same bytes are no legacy file.
    TaxTableSet legacy;
    EXPECT_EQ(readTaxFile(files, "PRTAX.DAT", legacy, kTaxFileLayoutV25).status, TaxFileStatus::Corrupted);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qlp
