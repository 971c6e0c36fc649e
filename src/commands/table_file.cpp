#include "commands/table_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <streambuf>
#include <vector>

#include "base/text_helpers.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/host_file_cause.h"

namespace qlp {

namespace {

constexpr size_t kMarkerSize = 9;

}  // namespace

namespace {
template <typename Bytes>
int readHostInto(DosFileSystem& files, const std::string& path, size_t limit, Bytes& bytes) {
    std::unique_ptr<DosFile> file;
    if (int error = files.openHost(path, DosOpenMode::Input, file)) return error;
    bytes.resize(static_cast<size_t>(std::clamp<int64_t>(file->size(), 0, static_cast<int64_t>(limit))));
    size_t got = 0;
    const int error = file->read(bytes.data(), bytes.size(), got);
    bytes.resize(got);
    file->close();
    return error;
}
}  // namespace

int readHostBytes(DosFileSystem& files, const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    return readHostInto(files, path, limit, bytes);
}

int readHostText(DosFileSystem& files, const std::string& path, size_t limit, std::string& text) {
    return readHostInto(files, path, limit, text);
}

namespace {

// A stream's bytes written into a file replacement in pieces of 64 KiB; the
// first error stops it.
class ReplacementBuffer : public std::streambuf {
public:
    explicit ReplacementBuffer(FileReplacement& replacement) : replacement_(replacement) { reset(); }
    // Writes the rest; 0 or the first error.
    int finish() {
        flushPiece();
        return error_;
    }

protected:
    int_type overflow(int_type ch) override {
        if (!flushPiece()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return flushPiece() ? 0 : -1; }

private:
    void reset() { setp(piece_.data(), piece_.data() + piece_.size()); }
    bool flushPiece() {
        const auto size = static_cast<size_t>(pptr() - pbase());
        if (error_ == 0 && size > 0) error_ = replacement_.write(std::string_view(pbase(), size));
        reset();
        return error_ == 0;
    }
    FileReplacement& replacement_;
    std::vector<char> piece_ = std::vector<char>(64 * 1024);
    int error_ = 0;
};

}  // namespace

std::string fileErrorText(int dosError) {
    switch (dosError) {
    case dos::kFileNotFound: return "no such file";
    case dos::kPathNotFound: return "no such directory";
    case dos::kPathFileAccess: return "permission denied, or not a plain file";
    case dos::kWriteProtected: return "read-only file system";
    case dos::kDiskFull: return "disk full";
    case dos::kDriveNotReady: return "the drive or network share is not there";
    case dos::kBadFileName: return "bad file name";
    case dos::kTooManyFiles: return "too many open files";
    case dos::kFileAlreadyExists: return "a temporary file could not be created";
    default: return "input/output error (DOS error " + std::to_string(dosError) + ")";
    }
}

std::string fileTroubleText(const std::string& path, int dosError) {
    const std::string cause = hostFileCause(path);
    return cause.empty() ? fileErrorText(dosError) : cause;
}

std::string taxFileRefusal(const std::string& path, const TaxFileOutcome& outcome) {
    if (outcome.dosError == dos::kFileTooLarge) return "too large for a payroll tax table file";
    if (outcome.dosError != 0) return "cannot read it: " + fileTroubleText(path, outcome.dosError);
    return outcome.reason;
}

bool writeExportFile(DosFileSystem& files, const std::string& path, std::string_view text, std::string& reason) {
    return writeExportStream(
        files, path, [&](std::ostream& out) { out << text; }, reason);
}

bool writeExportStream(DosFileSystem& files, const std::string& path, const std::function<void(std::ostream&)>& produce,
                       std::string& reason) {
    std::vector<uint8_t> start;
    if (readHostBytes(files, path, kMarkerSize, start) == 0 && start.size() == kMarkerSize &&
        readTaxFileMarker(start).taxFile) {
        reason = "it is a payroll tax table file; an export never replaces one";
        return false;
    }
    // Written into the temporary file as it is made; a replacement that is
    // not committed leaves the old file as it was.
    std::unique_ptr<FileReplacement> replacement;
    int error = files.beginHostReplacement(path, replacement);
    if (error == 0) {
        ReplacementBuffer buffer(*replacement);
        std::ostream out(&buffer);
        produce(out);
        error = buffer.finish();
    }
    if (error == 0) error = replacement->commit();
    if (error != 0) {
        reason = "cannot write it: " + fileTroubleText(path, error);
        return false;
    }
    return true;
}

}  // namespace qlp
