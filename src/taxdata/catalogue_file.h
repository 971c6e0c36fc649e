// A catalogue read from a file in the format of data/builtin.dat (see
// data/FORMAT.md), for tables of another year without rebuilding the
// program. It is checked exactly as the build checks the built-in data.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/catalogue_index.h"

namespace qlp {

class DosFileSystem;

class CatalogueFile {
public:
    // Parses and checks text; throws std::runtime_error ("line N: reason",
    // or the reason alone for a missing section).
    explicit CatalogueFile(std::string text) : CatalogueFile(std::move(text), CatalogueTableWalk()) {}
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // The catalogue as a state uses it; valid while this object lives.
    CatalogueSource source() const { return {&data_, &index_.index()}; }

private:
    CatalogueFile(std::string text, CatalogueTableWalk&& walk);

    BuiltInData data_;
    CatalogueIndexBuilder index_;
};

// Reads the catalogue file at a host path. Null, with the reason, when the
// file cannot be read or is malformed.
std::unique_ptr<CatalogueFile> readCatalogueFile(DosFileSystem& files, const std::string& path, std::string& reason);

}  // namespace qlp
