#include "taxdata/tax_updates.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dos_files.h"

namespace qlp {

namespace {
bool isYearText(const std::string& text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::vector<int> installedUpdateYears(const std::string& updatesDirectory) {
    std::vector<int> years;
    if (updatesDirectory.empty()) return years;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(updatesDirectory, error)) {
        const std::filesystem::path& path = entry.path();
        std::error_code kind;
        if (path.extension() != ".dat" || !entry.is_regular_file(kind)) continue;
        if (const std::string stem = path.stem().string(); isYearText(stem)) years.push_back(std::stoi(stem));
    }
    std::sort(years.begin(), years.end());
    return years;
}

int catalogueYear(CatalogueSource catalogue) {
    DataCursor release(*catalogue.data, 1);
    const std::string_view date = release.readTextView();
    if (date.size() < 4) return 0;
    const std::string year(date.substr(date.size() - 4));
    return isYearText(year) ? std::stoi(year) : 0;
}

std::string yearsOnOffer(const std::string& updatesDirectory) {
    std::string text = std::to_string(kBuiltInYear) + " (built in)";
    for (int year : installedUpdateYears(updatesDirectory))
        if (year != kBuiltInYear) text += ", " + std::to_string(year);
    return text;
}

CatalogueChoice chooseCatalogue(DosFileSystem& files, const CatalogueRequest& request, ChosenCatalogue& chosen,
                                std::string& message) {
    std::string path = request.file;
    if (!request.year.empty() && request.year != std::to_string(kBuiltInYear)) {
        const std::vector<int> years = installedUpdateYears(request.updatesDirectory);
        if (!isYearText(request.year) ||
            std::find(years.begin(), years.end(), std::stoi(request.year)) == years.end()) {
            message = "--year " + request.year +
                      ": no tax update of that year is installed (years: " + yearsOnOffer(request.updatesDirectory) +
                      ")";
            return CatalogueChoice::UnknownYear;
        }
        path = request.updatesDirectory + "/" + request.year + ".dat";
    }
    if (path.empty()) {
        chosen.file.reset();
        chosen.source = builtInCatalogue();
        return CatalogueChoice::Chosen;
    }
    std::string reason;
    chosen.file = readCatalogueFile(files, path, reason);
    if (!chosen.file) {
        message = path + ": " + reason;
        return CatalogueChoice::Unusable;
    }
    chosen.source = chosen.file->source();
    return CatalogueChoice::Chosen;
}

}  // namespace qlp
