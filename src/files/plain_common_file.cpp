#include "files/plain_common_file.h"

#include <string>

#include "base/settings.h"

namespace qlp {

namespace {
int16_t int16At(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
int32_t int32At(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                                (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                                (static_cast<uint32_t>(bytes[offset + 3]) << 24));
}
std::string textAt(std::span<const uint8_t> bytes, size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), size);
}
ColourPair pairAt(std::span<const uint8_t> block, size_t offset) {
    return ColourPair{int16At(block, offset), int16At(block, offset + 2)};
}
}  // namespace

void decodePlainCommonRecord(std::span<const uint8_t> record, Settings& s) {
    s.companyName = textAt(record, 0, 30);
    s.dataPath = textAt(record, 130, 20);
    s.workingDate = int32At(record, 150);
    for (int period = 0; period < 17; ++period) {
        s.periodStart[period] = int32At(record, 154 + 8 * period);
        s.periodEnd[period] = int32At(record, 158 + 8 * period);
    }
    std::span<const uint8_t> block = record.subspan(290);
    s.currentPeriod = int16At(block, 0);
    s.lastPeriod = int16At(block, 2);
    s.codeFieldDigits = int16At(block, 4);
    ColourScheme& c = s.colours;
    c.displayType = int16At(block, 6);
    c.fieldColours = pairAt(block, 71);
    c.frameColours = pairAt(block, 75);
    c.spareA = pairAt(block, 79);
    c.titleLineColours = pairAt(block, 83);
    c.listColours = pairAt(block, 87);
    c.errorBoxColours = pairAt(block, 91);
    c.promptColours = pairAt(block, 95);
    c.questionBoxColours = pairAt(block, 115);
    c.spareB = ColourPair{0, 0};
}

namespace {
void putInt16(std::vector<uint8_t>& bytes, size_t offset, int value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}
void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}
void putPair(std::vector<uint8_t>& bytes, size_t offset, const ColourPair& pair) {
    putInt16(bytes, offset, pair.fg);
    putInt16(bytes, offset + 2, pair.bg);
}
}  // namespace

std::vector<uint8_t> encodePlainCommonRecord(const Settings& s) {
    std::vector<uint8_t> record(kPlainCommonRecordSize, 0);
    putText(record, 0, s.companyName, 30);
    for (size_t offset : {30u, 60u, 90u}) putText(record, offset, "", 30);
    putText(record, 120, "", 10);
    putText(record, 130, s.dataPath, 20);
    putInt32(record, 150, s.workingDate);
    for (int period = 0; period < 17; ++period) {
        putInt32(record, 154 + 8 * period, s.periodStart[period]);
        putInt32(record, 158 + 8 * period, s.periodEnd[period]);
    }
    const size_t block = 290;
    putInt16(record, block + 0, s.currentPeriod);
    putInt16(record, block + 2, s.lastPeriod);
    putInt16(record, block + 4, s.codeFieldDigits);
    const ColourScheme& c = s.colours;
    putInt16(record, block + 6, c.displayType);
    putPair(record, block + 71, c.fieldColours);
    putPair(record, block + 75, c.frameColours);
    putPair(record, block + 79, c.spareA);
    putPair(record, block + 83, c.titleLineColours);
    putPair(record, block + 87, c.listColours);
    putPair(record, block + 91, c.errorBoxColours);
    putPair(record, block + 95, c.promptColours);
    putPair(record, block + 115, c.questionBoxColours);
    return record;
}

}  // namespace qlp
