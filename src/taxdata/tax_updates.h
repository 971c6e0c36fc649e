// The tax updates: one catalogue file a year (YYYY.dat) in the folder of the
// updates, each the tables and FICA values of its year. --year YYYY chooses
// one; 1992, or no year, is the catalogue built into the program. Choosing
// the catalogue of a run happens here, whether a year or a catalogue file
// was asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "taxdata/catalogue.h"
#include "taxdata/catalogue_file.h"

namespace qlp {

class DosFileSystem;

// The year of the built-in catalogue.
constexpr int kBuiltInYear = 1992;

// The years of the updates in a folder, in order ("2025.dat" is 2025).
std::vector<int> installedUpdateYears(const std::string& updatesDirectory);

// The year a catalogue's tables are for: the last four characters of its
// release date ("January, 2026"), or 0 when they are not a year.
int catalogueYear(CatalogueSource catalogue);

// What a run asks for: a catalogue file, a year, or neither.
struct CatalogueRequest {
    std::string file;              // --catalogue FILE
    std::string year;              // --year YYYY, four digits
    std::string updatesDirectory;  // where the updates are installed
};

struct ChosenCatalogue {
    std::unique_ptr<CatalogueFile> file;  // owns a catalogue read from a file
    CatalogueSource source = builtInCatalogue();
};

enum class CatalogueChoice { Chosen, Unusable, UnknownYear };

// Reads the catalogue a request asks for into chosen. Unusable: the file or
// the year's update cannot be read or is malformed; UnknownYear: no update
// of that year is installed. message says why, for the caller to print.
CatalogueChoice chooseCatalogue(DosFileSystem& files, const CatalogueRequest& request, ChosenCatalogue& chosen,
                                std::string& message);

// The years that can be chosen, as a usage error lists them:
// "1992 (built in), 2025, 2026".
std::string yearsOnOffer(const std::string& updatesDirectory);

}  // namespace qlp
