#include "files/shared_file.h"

#include <cstdlib>
#include <string>

#include "core/program.h"
#include "platform/dos_error.h"

namespace qlp {

namespace {

// Binary, input and output files get this record length, as the package
// passes it for them; it is also the length of a random file opened with 0.
constexpr int kDefaultRecordLength = 128;

// BASIC's "Bad record number".
constexpr int kBadRecordNumber = 63;

DosOpenMode hostModeOf(SharedFileKind kind) {
    switch (kind) {
    case SharedFileKind::Binary: return DosOpenMode::Binary;
    case SharedFileKind::Input: return DosOpenMode::Input;
    case SharedFileKind::Output: return DosOpenMode::Output;
    // Random files are only read here (CONTROL.DAT) and must exist: a
    // missing one has to come back as "not found" rather than be created.
    case SharedFileKind::Random: return DosOpenMode::Input;
    }
    return DosOpenMode::Input;
}

int openOnce(Program& p, const std::string& name, int number, SharedFileKind kind, int recordLength) {
    if (number < 1 || number >= static_cast<int>(p.openFiles.size())) return dos::kBadFileNumber;
    p.closeFile(number);
    p.recordLength[number] = 0;
    const int error = p.files().open(name, hostModeOf(kind), p.openFiles[number]);
    if (error != 0) {
        p.openFiles[number].reset();
        return error;
    }
    if (kind == SharedFileKind::Random) p.recordLength[number] = recordLength > 0 ? recordLength : kDefaultRecordLength;
    return 0;
}

}  // namespace

SharedFileKind sharedFileKindOf(std::string_view mode) {
    if (mode == "BINARY" || mode == "NETWORK BINARY" || mode == "NETWORK RETRY BINARY") return SharedFileKind::Binary;
    if (mode == "INPUT" || mode == "NETWORK INPUT" || mode == "NETWORK RETRY INPUT") return SharedFileKind::Input;
    if (mode == "OUTPUT" || mode == "NETWORK OUTPUT" || mode == "NETWORK RETRY OUTPUT") return SharedFileKind::Output;
    return SharedFileKind::Random;
}

std::string sharedFileNameFor(std::string_view name, std::string_view mode) {
    std::string result(name);
    const bool networkBinary = mode == "NETWORK BINARY" || mode == "NETWORK RETRY BINARY";
    if (networkBinary && !result.empty() && result.back() == '.') result += "DAT";
    return result;
}

std::string sharedFileErrorText(int error, std::string_view name) {
    const std::string drive(name.substr(0, 1));
    switch (std::abs(error)) {
    case dos::kFileNotFound: return "*ERROR* File Not Found - " + std::string(name);
    case dos::kWriteProtected: return "Disk in drive " + drive + " is write protected.";
    case dos::kDriveNotReady: return "Please insert data disk in drive " + drive + " and close door.";
    default: return "Error " + std::to_string(std::abs(error)) + " opening file " + std::string(name) + ".";
    }
}

std::string writeFailureReason(int error, bool newFileRefused) {
    // The new content goes into a new file beside the old one first.
    if (error == dos::kPathFileAccess && newFileRefused) return "the folder allows no new file";
    switch (error) {
    case dos::kDiskFull: return "the disk is full";
    case dos::kWriteProtected: return "the disk is write protected";
    case dos::kDriveNotReady: return "the drive is not ready";
    case dos::kPathFileAccess: return "access was denied";
    case dos::kFileNotFound:
    case dos::kPathNotFound: return "its directory is missing";
    case dos::kBadFileName: return "its name is too long or not valid on this disk";
    case dos::kFileTooLarge: return "the file is too large to be a company file";
    default: return "a disk error occurred";
    }
}

bool isRetryableOpenError(int error) { return error == dos::kWriteProtected || error == dos::kDriveNotReady; }

int tryOpenSharedFile(Program& p, std::string_view name, int fileNumber, std::string_view mode, int recordLength) {
    return openOnce(p, sharedFileNameFor(name, mode), fileNumber, sharedFileKindOf(mode), recordLength);
}

int readRecord(Program& p, int fileNumber, int64_t recordNumber, std::vector<uint8_t>& record) {
    const int number = std::abs(fileNumber);
    if (number < 1 || number >= static_cast<int>(p.openFiles.size()) || !p.openFiles[number] ||
        p.recordLength[number] <= 0)
        return dos::kBadFileNumber;
    if (recordNumber < 1) return kBadRecordNumber;
    const int length = p.recordLength[number];
    record.assign(static_cast<size_t>(length), 0);
    DosFile& file = *p.openFiles[number];
    if (int error = file.seek((recordNumber - 1) * length)) return error;
    size_t got = 0;
    if (int error = file.read(record.data(), record.size(), got)) return error;
    return got == record.size() ? 0 : dos::kInputPastEnd;
}

}  // namespace qlp
