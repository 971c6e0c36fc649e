#include "commands/catalogue_age.h"

#include <chrono>

#include "platform/program_location.h"
#include "taxdata/tax_updates.h"

namespace qlp {

int currentYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

std::string catalogueAgeText(CatalogueSource catalogue) {
    DataCursor release(*catalogue.data, 0);
    const std::string version = release.readText();
    const std::string date = release.readText();
    const int year = catalogueYear(catalogue);
    return (year > 0 ? "the " + std::to_string(year) + " catalogue" : std::string("the catalogue")) + " (release " +
           version + ", " + date + ")";
}

std::string olderTablesWarning(CatalogueSource catalogue, int thisYear) {
    const int year = catalogueYear(catalogue);
    if (year <= 0 || year >= thisYear) return "";
    return "qlptax: these are the tables of " + std::to_string(year) + ", older than this year (" +
           std::to_string(thisYear) +
           "); --year chooses another year's (installed: " + yearsOnOffer(installedUpdatesDirectory()) + ")";
}

}  // namespace qlp
