#include "taxdata/tax_updates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/table_fixtures.h"
#include "platform/dos_files.h"
#include "test_support.h"

namespace qlp {
namespace {

std::string releaseOf(CatalogueSource catalogue) {
    DataCursor release(*catalogue.data, 0);
    return release.readText();
}

// An updates folder with the real 2025 and 2026 updates, and what is no
// update: another file, a name that is no year, a folder.
struct UpdatesFolder {
    test::TempDir dir;
    std::string path = dir.file("updates");
    UpdatesFolder() {
        std::filesystem::create_directory(path);
        for (int year : {2026, 2025})
            test::writeFile(path + "/" + std::to_string(year) + ".dat", test::updateText(year));
        test::writeFile(path + "/README.txt", "notes");
        test::writeFile(path + "/202.dat", test::updateText(2025));
        std::filesystem::create_directory(path + "/2027.dat");
    }
};

TEST(TaxUpdates, AYearChoosesItsUpdateAnd1992TheBuiltInTables) {
    UpdatesFolder updates;
    EXPECT_EQ(installedUpdateYears(updates.path), (std::vector<int>{2025, 2026}));
    EXPECT_TRUE(installedUpdateYears(updates.dir.file("none")).empty());
    DosFileSystem files;
    const struct {
        std::string year;
        std::string release;
        int tablesYear;
    } cases[] = {
        {"2026", "26.01.00", 2026}, {"2025", "25.01.00", 2025}, {"1992", "92.06.00", 1992}, {"", "92.06.00", 1992}};
    for (const auto& c : cases) {
        ChosenCatalogue chosen;
        std::string message;
        ASSERT_EQ(chooseCatalogue(files, {.year = c.year, .updatesDirectory = updates.path}, chosen, message),
                  CatalogueChoice::Chosen)
            << c.year << ": " << message;
        EXPECT_EQ(releaseOf(chosen.source), c.release);
        EXPECT_EQ(catalogueYear(chosen.source), c.tablesYear);
        EXPECT_EQ(chosen.file == nullptr, c.tablesYear == kBuiltInYear) << c.year;
    }
}

TEST(TaxUpdates, AYearNotInstalledOrAnUnusableUpdateIsSaidSo) {
    UpdatesFolder updates;
    DosFileSystem files;
    ChosenCatalogue chosen;
    std::string message;
    for (const std::string year : {"2024", "2027"}) {
        EXPECT_EQ(chooseCatalogue(files, {.year = year, .updatesDirectory = updates.path}, chosen, message),
                  CatalogueChoice::UnknownYear);
        EXPECT_EQ(message,
                  "--year " + year + ": no tax update of that year is installed (years: 1992 (built in), 2025, 2026)");
    }
    EXPECT_EQ(chooseCatalogue(files, {.year = "2026", .updatesDirectory = ""}, chosen, message),
              CatalogueChoice::UnknownYear);
    EXPECT_EQ(message, "--year 2026: no tax update of that year is installed (years: 1992 (built in))");

    // A malformed update is refused with its path and line, as a catalogue file is.
    const std::string good = test::updateText(2026);
    const int fica = test::lineOf(good, "\"FICA\" 2");
    test::writeFile(updates.path + "/2026.dat", test::withLine(good, fica, "\"FICA\" 1 \"SURTAX=1\""));
    EXPECT_EQ(chooseCatalogue(files, {.year = "2026", .updatesDirectory = updates.path}, chosen, message),
              CatalogueChoice::Unusable);
    EXPECT_EQ(message, updates.path + "/2026.dat: line " + std::to_string(fica) + ": unknown FICA rule SURTAX=1");
    EXPECT_EQ(chosen.file, nullptr);
}

}  // namespace
}  // namespace qlp
