#include "taxdata/catalogue_file.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/host_file_cause.h"

namespace qlp {

namespace {
// Far more than a catalogue of every jurisdiction needs (the built-in one is
// about 100 KB); a larger file is not read at all.
constexpr int64_t kLargestCatalogue = 16 * 1024 * 1024;

std::string cannotRead(const std::string& path, int dosError) {
    if (const std::string cause = hostFileCause(path); !cause.empty()) return "cannot be read: " + cause;
    if (dosError == dos::kFileNotFound || dosError == dos::kPathNotFound) return "no such file";
    return "cannot be read (DOS error " + std::to_string(dosError) + ")";
}
}  // namespace

namespace {
// The data checked and its tables found in one pass over the text.
BuiltInData parseFinding(std::string text, CatalogueTableWalk& walk) {
    return BuiltInData::parse(std::move(text), &walk);
}
}  // namespace

CatalogueFile::CatalogueFile(std::string text, CatalogueTableWalk&& walk)
    : data_(parseFinding(std::move(text), walk)), index_(data_, &walk) {}

std::unique_ptr<CatalogueFile> readCatalogueFile(DosFileSystem& files, const std::string& path, std::string& reason) {
    std::unique_ptr<DosFile> file;
    if (const int error = files.openHost(path, DosOpenMode::Input, file)) {
        reason = cannotRead(path, error);
        return nullptr;
    }
    const int64_t size = file->size();
    if (size > kLargestCatalogue) {
        reason = "too large for a catalogue file (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = 0;
    const int error = file->read(text.data(), text.size(), got);
    file->close();
    if (error != 0) {
        reason = cannotRead(path, error);
        return nullptr;
    }
    text.resize(got);
    try {
        return std::make_unique<CatalogueFile>(std::move(text));
    } catch (const std::exception& e) {
        reason = e.what();
        return nullptr;
    }
}

}  // namespace qlp
