// How old the tables of the catalogue in use are: the year they are for,
// said wherever a command works from them, so that nobody takes the
// tables of an old year for today's.
#pragma once

#include <string>

#include "taxdata/catalogue.h"

namespace qlp {

// The current year from the system clock.
int currentYear();

// "the 2026 catalogue (release 26.01.00, January, 2026)".
std::string catalogueAgeText(CatalogueSource catalogue);

// The warning for tables older than thisYear, one line naming --year, or
// "" when they are not older.
std::string olderTablesWarning(CatalogueSource catalogue, int thisYear);

}  // namespace qlp
