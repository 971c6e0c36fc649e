#include "files/common_control_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/settings.h"
#include "base/text_helpers.h"
#include "files/plain_common_file.h"
#include "files/shared_file.h"
#include "platform/dos_error.h"

// A COMMON.DAT that ends before a field this program uses is refused as a
// whole: filling the gap with zeros would give black-on-black screens,
// printers on port 0 (a file) and a blank data path, none of which the user
// chose. This matches the plain layout's reader, which also ends the program
// with a message for a short file. Nothing is written in either case.
// Reading it never asks the user: each reader says what it found, and the
// program's start and the table commands word it each their way.

namespace qlp {

namespace {

using namespace extended_common;

class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    int int16(size_t at) const {
        if (at + 2 > bytes_.size()) return 0;
        return static_cast<int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    int32_t int32(size_t at) const {
        if (at + 4 > bytes_.size()) return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[at + i]) << (8 * i);
        return static_cast<int32_t>(value);
    }
    std::string text(size_t at, size_t width) const {
        if (at >= bytes_.size()) return std::string();
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at), std::min(width, bytes_.size() - at));
    }
    ColourPair pair(size_t at) const { return ColourPair{int16(at), int16(at + 2)}; }

private:
    std::span<const uint8_t> bytes_;
};

class Writer {
public:
    explicit Writer(size_t size) : bytes_(size, 0) {}
    void int16(size_t at, int value) {
        bytes_[at] = static_cast<uint8_t>(value & 0xFF);
        bytes_[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    void int32(size_t at, int32_t value) {
        for (size_t i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    void text(size_t at, std::string_view value, size_t width) {
        for (size_t i = 0; i < width; ++i) bytes_[at + i] = i < value.size() ? static_cast<uint8_t>(value[i]) : ' ';
    }
    void pair(size_t at, const ColourPair& value) {
        int16(at, value.fg);
        int16(at + 2, value.bg);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Colour pairs of block 2, in file order, from offset 299 on.
constexpr size_t kColourPairs = 299;

std::string applyDataPathRule(std::string_view stored) {
    std::string path = trimBlanks(stored);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

void decodePrinter(const Bytes& in, size_t at, PrinterSetup& printer) {
    printer.name = trimBlanks(in.text(at, 25));
    printer.portCode = in.int16(at + 25);
    printer.lineWidth = in.int16(at + 27);
    printer.pageLength = in.int16(at + 29);
    printer.lastLine = in.int16(at + 31);
    printer.setupText = trimBlanks(in.text(at + 56, 12));
    printer.pageEjectText = trimBlanks(in.text(at + 80, 6));
    printer.lineEndText = trimBlanks(in.text(at + 86, 6));
    printer.paperType = trimBlanks(in.text(at + 95, 1));
}

void encodePrinter(Writer& out, size_t at, const PrinterSetup& printer) {
    out.text(at, printer.name, 25);
    out.int16(at + 25, printer.portCode);
    out.int16(at + 27, printer.lineWidth);
    out.int16(at + 29, printer.pageLength);
    out.int16(at + 31, printer.lastLine);
    out.text(at + 35, "", 1);
    out.text(at + 36, "", 16);
    out.text(at + 56, printer.setupText, 12);
    out.text(at + 68, "", 6);
    out.text(at + 74, "", 6);
    out.text(at + 80, printer.pageEjectText, 6);
    out.text(at + 86, printer.lineEndText, 6);
    out.text(at + 92, "", 1);
    out.text(at + 95, printer.paperType, 1);
}

}  // namespace

bool stopsAfterBlock3(int stopValueA, int stopValueB) { return stopValueB == 0 && stopValueA == 999; }

size_t decodeExtendedCommonFile(std::span<const uint8_t> bytes, Settings& settings, PackageSettings& package) {
    const Bytes in(bytes);
    // A file too short to hold the stop values needs everything.
    const bool stop = bytes.size() >= kStopValueB + 2 && stopsAfterBlock3(in.int16(kStopValueA), in.int16(kStopValueB));
    const size_t needed = stop ? kBytesThroughBlock3 : kBytesUsed;
    if (bytes.size() < needed) return needed;

    Settings s = settings;
    PackageSettings k = package;

    // Block 1.
    s.companyName = in.text(0, 30);
    s.dataPath = applyDataPathRule(in.text(130, 20));
    s.workingDate = in.int32(150);
    for (size_t period = 0; period < 17; ++period) {
        s.periodStart[period] = in.int32(154 + 8 * period);
        s.periodEnd[period] = in.int32(158 + 8 * period);
    }

    // Block 2.
    s.currentPeriod = in.int16(291);
    s.lastPeriod = in.int16(293);
    s.codeFieldDigits = in.int16(295);
    ColourScheme& c = s.colours;
    c.displayType = in.int16(297);
    ColourPair* pairs[] = {&c.fieldColours,     &c.frameColours,       &c.spareA,
                           &c.titleLineColours, &c.listColours,        &c.errorBoxColours,
                           &c.promptColours,    &c.questionBoxColours, &c.spareB};
    for (size_t i = 0; i < std::size(pairs); ++i) *pairs[i] = in.pair(kColourPairs + 4 * i);
    s.soundOn = in.int16(335);

    // Block 3.
    for (size_t i = 0; i < 5; ++i) {
        const int count = in.int16(404 + 2 * i);
        k.countSettings[i] = count == 0 ? 1 : count;
        const int limit = in.int16(435 + 2 * i);
        k.limitSettings[i] = limit > 99 ? 0 : limit;
    }
    s.startupSetting = in.int16(414);
    k.stopValueA = in.int16(kStopValueA);
    s.returnProgram = trimBlanks(in.text(418, 12));
    k.stopValueB = in.int16(kStopValueB);

    if (!stop) {
        // Block 4: the two printers and the print modes both of them use.
        decodePrinter(in, kPrinter1, s.printers[1]);
        decodePrinter(in, kPrinter2, s.printers[2]);
        for (size_t mode = 1; mode <= 2; ++mode) {
            s.printModes[mode].leftMargin = in.int16(kPrintModes + 2 * (mode - 1));
            s.printModes[mode].topMargin = in.int16(kPrintModes + 4 + 2 * (mode - 1));
            s.printModes[mode].modeText = trimBlanks(in.text(kPrintModes + 8 + 12 * (mode - 1), 12));
        }
        // Blocks 5 to 11: only the function-key settings concern this program.
        s.f4Allowed = in.int16(kF4Allowed);
        s.customerTerm = in.text(kCustomerTerm, 4);
        s.vendorTerm = in.text(kVendorTerm, 4);
    }

    settings = std::move(s);
    package = k;
    return 0;
}

std::vector<uint8_t> encodeExtendedCommonFile(const Settings& s) {
    Writer out(kFileSize);
    out.text(0, s.companyName, 30);
    for (size_t at : {30u, 60u, 90u}) out.text(at, "", 30);
    out.text(120, "", 10);
    out.text(130, s.dataPath, 20);
    out.int32(150, s.workingDate);
    for (size_t period = 0; period < 17; ++period) {
        out.int32(154 + 8 * period, s.periodStart[period]);
        out.int32(158 + 8 * period, s.periodEnd[period]);
    }

    out.int16(291, s.currentPeriod);
    out.int16(293, s.lastPeriod);
    out.int16(295, s.codeFieldDigits);
    const ColourScheme& c = s.colours;
    out.int16(297, c.displayType);
    const ColourPair* pairs[] = {&c.fieldColours,     &c.frameColours,       &c.spareA,
                                 &c.titleLineColours, &c.listColours,        &c.errorBoxColours,
                                 &c.promptColours,    &c.questionBoxColours, &c.spareB};
    for (size_t i = 0; i < std::size(pairs); ++i) out.pair(kColourPairs + 4 * i, *pairs[i]);
    out.int16(335, s.soundOn);

    for (size_t i = 0; i < 5; ++i) out.int16(404 + 2 * i, 1);
    out.int16(414, s.startupSetting);
    out.int16(kStopValueA, 0);
    out.text(418, s.returnProgram, 12);
    out.text(430, "", 1);
    out.int16(kStopValueB, 0);
    out.text(447, "", 5);

    encodePrinter(out, kPrinter1, s.printers[1]);
    encodePrinter(out, kPrinter2, s.printers[2]);
    for (size_t mode = 1; mode <= 2; ++mode) {
        out.int16(kPrintModes + 2 * (mode - 1), s.printModes[mode].leftMargin);
        out.int16(kPrintModes + 4 + 2 * (mode - 1), s.printModes[mode].topMargin);
        out.text(kPrintModes + 8 + 12 * (mode - 1), s.printModes[mode].modeText, 12);
    }

    out.int16(kF4Allowed, s.f4Allowed);
    out.text(kCustomerTerm, s.customerTerm, 4);
    out.text(kVendorTerm, s.vendorTerm, 4);
    out.text(1900 + 6 + 26, "", 7);
    out.text(1900 + 6 + 33, "", 7);
    out.text(1900 + 6 + 40, "", 1);
    return out.take();
}

namespace {

constexpr std::string_view kCommonFile = "COMMON.DAT";

CommonFileOutcome failed(DosFileSystem& files, CommonFileStatus status, int error) {
    const DosEntryKind kind = files.entryKind(kCommonFile);
    if (kind == DosEntryKind::Missing || error == dos::kFileNotFound || error == dos::kPathNotFound)
        return CommonFileOutcome{CommonFileStatus::Missing, error, DosEntryKind::Missing};
    return CommonFileOutcome{status, error, kind};
}

CommonFileOutcome tooShort(size_t size, size_t needed) {
    return CommonFileOutcome{CommonFileStatus::TooShort, 0, DosEntryKind::File, size, needed};
}

// Only the record is read, whatever else the file holds.
CommonFileOutcome readPlainLayout(DosFileSystem& files, Settings& settings) {
    std::vector<uint8_t> bytes;
    if (const int error = files.readStart(kCommonFile, kPlainCommonRecordSize, bytes))
        return failed(files, CommonFileStatus::OpenFailed, error);
    if (bytes.size() < static_cast<size_t>(kPlainCommonRecordSize))
        return tooShort(bytes.size(), kPlainCommonRecordSize);
    decodePlainCommonRecord(bytes, settings);
    return {};
}

}  // namespace

CommonFileOutcome readExtendedCommonFile(DosFileSystem& files, Settings& settings, PackageSettings& package) {
    // The binary open creates a missing file; the package's control file is
    // never made here, so a missing one is reported before the open.
    if (files.entryKind(kCommonFile) == DosEntryKind::Missing)
        return failed(files, CommonFileStatus::Missing, dos::kFileNotFound);
    std::unique_ptr<DosFile> file;
    if (const int error = files.open(sharedFileNameFor(kCommonFile, "NETWORK BINARY"), DosOpenMode::Binary, file))
        return failed(files, CommonFileStatus::OpenFailed, error);
    const int64_t size = file->size();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::clamp<int64_t>(size, 0, static_cast<int64_t>(kFileSize))));
    size_t got = 0;
    const int error = file->read(bytes.data(), bytes.size(), got);
    file->close();
    if (error != 0) return failed(files, CommonFileStatus::ReadFailed, error);
    bytes.resize(got);
    if (const size_t needed = decodeExtendedCommonFile(bytes, settings, package)) return tooShort(bytes.size(), needed);
    return {};
}

CommonFileOutcome readCommonFile(DosFileSystem& files, Settings& settings, PackageSettings& package) {
    settings.extendedLayout = files.findFirst("QLBNK.*");
    return settings.extendedLayout ? readExtendedCommonFile(files, settings, package)
                                   : readPlainLayout(files, settings);
}

std::string commonFileTooShortText(size_t size, size_t needed) {
    return "COMMON.DAT is too short to be a common control file (" + std::to_string(size) + " bytes, " +
           std::to_string(needed) + " needed).";
}

std::vector<std::string> commonFileRefusal(const CommonFileOutcome& outcome) {
    switch (outcome.status) {
    case CommonFileStatus::Read: return {};
    case CommonFileStatus::Missing:
        return {"*ERROR* File Not Found - COMMON.DAT",
                "Start the program in the directory that holds the package's COMMON.DAT."};
    case CommonFileStatus::TooShort:
        return {commonFileTooShortText(outcome.size, outcome.needed), "Nothing was changed."};
    case CommonFileStatus::OpenFailed:
    case CommonFileStatus::ReadFailed: break;
    }
    std::string first = outcome.status == CommonFileStatus::ReadFailed
                            ? "Error " + std::to_string(outcome.dosError) + " reading file COMMON.DAT."
                            : sharedFileErrorText(outcome.dosError, kCommonFile);
    std::string second = "Nothing was changed.";
    if (outcome.kind == DosEntryKind::Directory) second = "COMMON.DAT is a directory, not a file.  " + second;
    if (outcome.kind == DosEntryKind::Device) second = "COMMON.DAT is a pipe or a device, not a file.  " + second;
    return {std::move(first), std::move(second)};
}

WorkingDateWrite storeWorkingDate(DosFileSystem& files, int32_t date) {
    // Only the bytes up to the date are read; the write copies the rest.
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    const int readError = files.readStart(kCommonFile, kWorkingDateOffset + 4, bytes, &size);
    if (readError == dos::kFileNotFound) return {WorkingDateStatus::Missing, readError};
    if (readError != 0) return {WorkingDateStatus::Unreadable, readError};
    if (bytes.size() < kWorkingDateOffset + 4) return {WorkingDateStatus::TooShort};
    if (size > kLargestCommonFile) return {WorkingDateStatus::TooLarge};
    for (size_t i = 0; i < 4; ++i)
        bytes[kWorkingDateOffset + i] = static_cast<uint8_t>((static_cast<uint32_t>(date) >> (8 * i)) & 0xFF);
    if (const int error = files.replaceContents(kCommonFile, bytes, true))
        return {WorkingDateStatus::WriteFailed, error, files.newFileRefused()};
    return {};
}

}  // namespace qlp
