// PRTAX.DAT in either of its layouts. Both are a 256-byte header followed by
// fixed records, record n (the table of slot n) at recordSpacing * n; each
// record's fields take one byte more than the spacing, so its last note byte
// is the first name byte of the next record. The two layouts differ only in
// the widths and fields described by TaxFileLayout; the V26 and V25 modules
// give the concrete layouts and the entry points the rest of the program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "taxdata/tax_table.h"

namespace qlp {

class DosFileSystem;

enum class TaxFileStatus {
    Read,
    NotFound,    // no file, or fewer bytes than the marker
    Unreadable,  // there, but it cannot be opened or read, or it is too large
    Corrupted,   // a wrong marker, or it ends before what its header promises
};

// What a read or a decode of a file came to. reason says, for a file that is
// not used, which check it failed and with what figures ("corrupted: it
// claims 30 tables, a file holds 0 to 26"); dosError is the DOS error of an
// unreadable file (dos::kFileTooLarge for one above kLargestTaxFile).
struct TaxFileOutcome {
    TaxFileStatus status = TaxFileStatus::Read;
    std::string reason;
    int dosError = 0;
    bool read() const { return status == TaxFileStatus::Read; }
};

constexpr std::string_view kTaxFileName = "PRTAX.DAT";
constexpr size_t kTaxFileHeaderSize = 256;
constexpr size_t kTaxTableNameWidth = 70;
// A company file is a few kilobytes; one far past that is no company file,
// and a write (which keeps every old byte past the records) refuses it.
constexpr int64_t kLargestTaxFile = 16 * 1024 * 1024;

struct TaxFileLayout {
    TaxFileVersion version;
    std::string_view marker;  // the first 9 bytes, compared exactly
    size_t headerTextWidth;   // headerText1 and headerText2
    size_t headerNoteWidth;
    size_t recordSpacing;  // record n starts at recordSpacing * n
    int brackets;          // brackets 1..brackets of each column are stored
    size_t noteWidth;
    bool currentFields;  // basisPercent, amountType and limit are stored

    // Bytes of one record's fields (one more than recordSpacing).
    constexpr size_t recordLength() const {
        return kTaxTableNameWidth + 1 + (currentFields ? 9 : 0) + 12 + 12 * static_cast<size_t>(brackets) + noteWidth;
    }
    // Smallest file that holds the header and tableCount records.
    constexpr size_t requiredSize(int tableCount) const {
        return tableCount <= 0 ? kTaxFileHeaderSize : recordSpacing * static_cast<size_t>(tableCount) + recordLength();
    }
    // Offset of tableCount in the header.
    constexpr size_t tableCountOffset() const { return 9 + 4 + 2 * headerTextWidth + 6 * 4; }
};

// What a read saw of a file: whether it was there, the bytes the layout can
// describe (all a write ever changes) and the whole length. A write given
// what the session read compares the file with it first, so that a change
// another program made meanwhile is never written over.
struct TaxFileSnapshot {
    bool present = false;
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    bool operator==(const TaxFileSnapshot&) const = default;
};

// The write found the file changed since it was read, and wrote nothing.
constexpr int kTaxFileChanged = dos::kFileChanged;

// The layout the first bytes of a file name: the current one when the first
// nine, upper-cased, are "PRTAX.V26", else the legacy one (also for a short or
// foreign start, which the decoder then refuses). taxFile: the bytes start as
// a payroll tax table file of some layout ("PRTAX.V" in any letter case).
struct TaxFileMarker {
    const TaxFileLayout& layout;
    bool taxFile;
};
TaxFileMarker readTaxFileMarker(std::span<const uint8_t> start);

// Decodes a whole file into set: Read, NotFound (fewer than 9 bytes) or
// Corrupted (wrong marker, file ending inside the header or inside a record
// that tableCount promises, tableCount outside 0..26), with the reason. On
// failure the set is left exactly as it was.
TaxFileOutcome decodeTaxFile(std::span<const uint8_t> bytes, TaxTableSet& set, const TaxFileLayout& layout);

// The bytes an in-place write of set over oldBytes leaves: the header and
// records 1..tableCount written over the old content, which is never cut
// short; where the file grows, bytes not written are zero.
std::vector<uint8_t> encodeTaxFile(const TaxTableSet& set, std::vector<uint8_t> oldBytes, const TaxFileLayout& layout);

// Reads the file (a DOS name) into set and returns what decodeTaxFile
// says; a file that is not there counts as not found, one that is there but
// cannot be opened or read is Unreadable, with the DOS error
// (dos::kFileTooLarge for a file above kLargestTaxFile, which a write would
// refuse). Only the bytes the layout can describe are read; nothing is
// created or changed, and nothing is shown. seen, when given, receives what
// was read (also for a file that is not there or does not decode).
TaxFileOutcome readTaxFile(DosFileSystem& files, std::string_view dosName, TaxTableSet& set,
                           const TaxFileLayout& layout, TaxFileSnapshot* seen = nullptr);
// The same for a file named by a host path as the shell gives it (the table
// commands), in the layout its marker names (readTaxFileMarker).
TaxFileOutcome readHostTaxFile(DosFileSystem& files, const std::string& hostPath, TaxTableSet& set,
                               TaxFileSnapshot* seen = nullptr);

// Writes set with a safe write (the file holds either its old bytes or the
// new ones at every moment). Only the part of the old file the layout can
// describe is read; the bytes past it are copied through unchanged. Returns
// 0 or the DOS error number of the failing step (dos::kFileTooLarge for an
// old file above kLargestTaxFile, which stays as it is). With expected, the
// file is first compared with that snapshot: kTaxFileChanged, and nothing
// written, when it differs; after a write, expected is what the file now
// holds. The comparison and the write use the same read of the file, and
// the file is compared once more just before the new content replaces it.
int writeTaxFile(DosFileSystem& files, std::string_view name, const TaxTableSet& set, const TaxFileLayout& layout,
                 TaxFileSnapshot* expected = nullptr);

}  // namespace qlp
