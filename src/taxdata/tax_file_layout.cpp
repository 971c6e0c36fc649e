#include "taxdata/tax_file_layout.h"

#include <algorithm>
#include <memory>

#include "base/text_helpers.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "taxdata/tax_file_bytes.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

// Reads fields one after the other from a position.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> bytes, size_t position) : bytes_(bytes), position_(position) {}

    int16_t int16() {
        const int16_t v = taxbytes::getInt16(bytes_, position_);
        position_ += 2;
        return v;
    }
    int32_t int32() {
        const int32_t v = taxbytes::getInt32(bytes_, position_);
        position_ += 4;
        return v;
    }
    std::string text(size_t width) {
        std::string v = taxbytes::getText(bytes_, position_, width);
        position_ += width;
        return v;
    }
    // A one-byte code; a blank byte is an empty code (it is written back as a
    // blank).
    std::string code() {
        std::string v = text(1);
        if (v == " ") v.clear();
        return v;
    }
    // Earlier releases left blanks in some 32-bit fields: four blanks or tabs
    // mean 0, anything else is the binary value.
    int32_t int32OrBlank() {
        const std::string raw = taxbytes::getText(bytes_, position_, 4);
        const int32_t v = int32();
        return trimBlanks(raw).empty() ? 0 : v;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_;
};

class FieldWriter {
public:
    FieldWriter(std::vector<uint8_t>& bytes, size_t position) : bytes_(bytes), position_(position) {}

    void int16(int16_t v) {
        taxbytes::putInt16(bytes_, position_, v);
        position_ += 2;
    }
    void int32(int32_t v) {
        taxbytes::putInt32(bytes_, position_, v);
        position_ += 4;
    }
    void text(std::string_view v, size_t width) {
        taxbytes::putText(bytes_, position_, v, width);
        position_ += width;
    }
    // Exactly one byte: the code's first character, a blank when it is empty.
    void code(std::string_view v) { text(v.substr(0, std::min<size_t>(v.size(), 1)), 1); }

private:
    std::vector<uint8_t>& bytes_;
    size_t position_;
};

void readRecord(FieldReader& in, TaxTable& table, const TaxFileLayout& layout) {
    table.name = trimBlanks(in.text(kTaxTableNameWidth));
    table.wageBasis = in.code();
    if (layout.currentFields) {
        table.basisPercent = in.int32();
        table.amountType = in.code();
        table.limit = in.int32();
    }
    table.standardDeduction = in.int32();
    table.exemption = in.int32();
    table.credit = in.int32();
    for (int k = 1; k <= layout.brackets; ++k) table.brackets[k].notOver = in.int32();
    for (int k = 1; k <= layout.brackets; ++k) table.brackets[k].baseAmount = in.int32();
    for (int k = 1; k <= layout.brackets; ++k) table.brackets[k].percent = in.int32();
    table.note = in.text(layout.noteWidth);
}

void writeRecord(FieldWriter& out, const TaxTable& table, const TaxFileLayout& layout) {
    out.text(table.name, kTaxTableNameWidth);
    out.code(table.wageBasis);
    if (layout.currentFields) {
        out.int32(table.basisPercent);
        out.code(table.amountType);
        out.int32(table.limit);
    }
    out.int32(table.standardDeduction);
    out.int32(table.exemption);
    out.int32(table.credit);
    for (int k = 1; k <= layout.brackets; ++k) out.int32(table.brackets[k].notOver);
    for (int k = 1; k <= layout.brackets; ++k) out.int32(table.brackets[k].baseAmount);
    for (int k = 1; k <= layout.brackets; ++k) out.int32(table.brackets[k].percent);
    out.text(table.note, layout.noteWidth);
}

// Empties a slot the file does not hold. The current layout clears the whole
// table; the legacy one only the fields it stores (its sets use no others).
void clearUnheldSlot(TaxTableSet& set, int slot, const TaxFileLayout& layout) {
    if (layout.currentFields) {
        clearSlot(set, slot);
        return;
    }
    TaxTable& table = set.slots[slot];
    table.name.clear();
    table.wageBasis.clear();
    table.standardDeduction = 0;
    table.exemption = 0;
    table.credit = 0;
    for (int k = 1; k <= layout.brackets; ++k) table.brackets[k] = TaxBracket{};
}

}  // namespace

TaxFileMarker readTaxFileMarker(std::span<const uint8_t> start) {
    const std::string marker =
        upperCase(taxbytes::getText(start, 0, std::min(start.size(), kTaxFileLayoutV26.marker.size())));
    return TaxFileMarker{marker == kTaxFileLayoutV26.marker ? kTaxFileLayoutV26 : kTaxFileLayoutV25,
                         marker.starts_with("PRTAX.V")};
}

TaxFileOutcome decodeTaxFile(std::span<const uint8_t> bytes, TaxTableSet& set, const TaxFileLayout& layout) {
    if (bytes.size() < layout.marker.size())
        return {TaxFileStatus::NotFound,
                bytes.empty() ? "the file is empty"
                              : "too short for a payroll tax table file (" + std::to_string(bytes.size()) + " bytes)"};
    if (const std::string marker = taxbytes::getText(bytes, 0, layout.marker.size()); marker != layout.marker)
        return {TaxFileStatus::Corrupted,
                upperCase(marker) == layout.marker
                    ? "corrupted: its marker is not exactly \"" + std::string(layout.marker) + "\""
                    : "not a payroll tax table file (it starts with neither \"PRTAX.V26\" nor \"PRTAX.V25\")"};
    if (bytes.size() < kTaxFileHeaderSize)
        return {TaxFileStatus::Corrupted, "corrupted: it ends inside the header (" + std::to_string(bytes.size()) +
                                              " of " + std::to_string(kTaxFileHeaderSize) + " bytes)"};
    const int tableCount = taxbytes::getInt16(bytes, layout.tableCountOffset());
    if (tableCount < 0 || tableCount > kSlotCount)
        return {TaxFileStatus::Corrupted,
                "corrupted: it claims " + std::to_string(tableCount) + " tables, a file holds 0 to 26"};
    if (bytes.size() < layout.requiredSize(tableCount))
        return {TaxFileStatus::Corrupted, "corrupted: it ends inside the table records (" +
                                              std::to_string(bytes.size()) + " bytes, " + std::to_string(tableCount) +
                                              " tables need " + std::to_string(layout.requiredSize(tableCount)) + ")"};

    TaxTableSet result = set;
    result.version = layout.version;
    FieldReader in(bytes, layout.marker.size());
    result.headerNumber1 = in.int32();
    result.headerText1 = in.text(layout.headerTextWidth);
    result.headerText2 = in.text(layout.headerTextWidth);
    result.ficaRate1 = in.int32();
    result.ficaRate2 = in.int32();
    result.ficaLimit = in.int32();
    result.headerNumber2 = in.int32();
    result.ficaExtraLimit = in.int32();
    result.headerNumber3 = in.int32();
    result.tableCount = in.int16();
    result.socialSecurityRate1 = in.int32OrBlank();
    result.socialSecurityRate2 = in.int32OrBlank();
    result.socialSecurityLimit = in.int32OrBlank();
    result.medicareRate1 = in.int32OrBlank();
    result.medicareRate2 = in.int32OrBlank();
    result.medicareLimit = in.int32OrBlank();
    result.headerNote = in.text(layout.headerNoteWidth);

    for (int n = 1; n <= tableCount; ++n) {
        FieldReader record(bytes, layout.recordSpacing * static_cast<size_t>(n));
        readRecord(record, result.slots[n], layout);
    }
    for (int n = tableCount + 1; n <= kSlotCount; ++n) clearUnheldSlot(result, n, layout);

    set = std::move(result);
    return {};
}

std::vector<uint8_t> encodeTaxFile(const TaxTableSet& set, std::vector<uint8_t> oldBytes, const TaxFileLayout& layout) {
    // The session keeps tableCount within 0..26; a stray value is written as
    // the nearest count the file can hold, so header and records agree.
    const int tableCount = std::clamp<int>(set.tableCount, 0, kSlotCount);
    std::vector<uint8_t> bytes = std::move(oldBytes);
    taxbytes::ensureSize(bytes, kTaxFileHeaderSize);

    FieldWriter out(bytes, 0);
    out.text(layout.marker, layout.marker.size());
    out.int32(set.headerNumber1);
    out.text(set.headerText1, layout.headerTextWidth);
    out.text(set.headerText2, layout.headerTextWidth);
    out.int32(set.ficaRate1);
    out.int32(set.ficaRate2);
    out.int32(set.ficaLimit);
    out.int32(set.headerNumber2);
    out.int32(set.ficaExtraLimit);
    out.int32(set.headerNumber3);
    out.int16(static_cast<int16_t>(tableCount));
    out.int32(set.socialSecurityRate1);
    out.int32(set.socialSecurityRate2);
    out.int32(set.socialSecurityLimit);
    out.int32(set.medicareRate1);
    out.int32(set.medicareRate2);
    out.int32(set.medicareLimit);
    out.text(set.headerNote, layout.headerNoteWidth);

    // Ascending order: each record's first name byte lands on the last note
    // byte of the record before it.
    for (int n = 1; n <= tableCount; ++n) {
        FieldWriter record(bytes, layout.recordSpacing * static_cast<size_t>(n));
        writeRecord(record, set.slots[n], layout);
    }
    return bytes;
}

namespace {

// Decodes what a read of the file gave: error is the DOS error of the read.
TaxFileOutcome decodeRead(int error, const TaxFileSnapshot& snapshot, TaxTableSet& set, const TaxFileLayout& layout) {
    if (error == dos::kFileNotFound || error == dos::kPathNotFound)
        return TaxFileOutcome{TaxFileStatus::NotFound, "", error};
    // Refused now rather than at the save, which could not write it back.
    if (error == 0 && snapshot.size > kLargestTaxFile) error = dos::kFileTooLarge;
    if (error != 0) return {TaxFileStatus::Unreadable, "", error};
    return decodeTaxFile(snapshot.bytes, set, layout);
}

}  // namespace

TaxFileOutcome readTaxFile(DosFileSystem& files, std::string_view dosName, TaxTableSet& set,
                           const TaxFileLayout& layout, TaxFileSnapshot* seen) {
    // Opened for reading only: a missing file is not created, and a
    // write-protected one can still be read. Nothing past the largest file
    // the layout can describe is looked at.
    TaxFileSnapshot snapshot;
    const int error = files.readStart(dosName, layout.requiredSize(kSlotCount), snapshot.bytes, &snapshot.size);
    snapshot.present = error == 0;
    if (seen) *seen = snapshot;
    return decodeRead(error, snapshot, set, layout);
}

TaxFileOutcome readHostTaxFile(DosFileSystem& files, const std::string& hostPath, TaxTableSet& set,
                               TaxFileSnapshot* seen) {
    const size_t largest =
        std::max(kTaxFileLayoutV26.requiredSize(kSlotCount), kTaxFileLayoutV25.requiredSize(kSlotCount));
    TaxFileSnapshot snapshot;
    const int error = files.readHostStart(hostPath, largest, snapshot.bytes, &snapshot.size);
    snapshot.present = error == 0;
    const TaxFileLayout& layout = readTaxFileMarker(snapshot.bytes).layout;
    if (snapshot.bytes.size() > layout.requiredSize(kSlotCount)) snapshot.bytes.resize(layout.requiredSize(kSlotCount));
    if (seen) *seen = snapshot;
    return decodeRead(error, snapshot, set, layout);
}

int writeTaxFile(DosFileSystem& files, std::string_view name, const TaxTableSet& set, const TaxFileLayout& layout,
                 TaxFileSnapshot* expected) {
    const size_t describable = layout.requiredSize(kSlotCount);
    TaxFileSnapshot now;
    int error = files.readStart(name, describable, now.bytes, &now.size);
    now.present = error == 0;
    if (error == dos::kFileNotFound) {
        now = TaxFileSnapshot{};
        error = 0;
    }
    if (error) return error;
    // A file no write can take is refused as such, changed or not.
    if (now.size > kLargestTaxFile) return dos::kFileTooLarge;
    if (expected && now != *expected) return kTaxFileChanged;
    std::vector<uint8_t> bytes = encodeTaxFile(set, now.bytes, layout);
    const DosFileExpectation unchanged{now.present, now.bytes, now.size};
    error = files.replaceContents(name, bytes, true, expected ? &unchanged : nullptr);
    if (error == 0 && expected) {
        // The new bytes start with the old ones' length or more, and the old
        // tail follows them.
        const int64_t size = std::max(now.size, static_cast<int64_t>(bytes.size()));
        bytes.resize(std::min(bytes.size(), describable));
        *expected = TaxFileSnapshot{true, std::move(bytes), size};
    }
    return error;
}

}  // namespace qlp
