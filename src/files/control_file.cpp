#include "files/control_file.h"

#include <algorithm>
#include <string_view>

#include "base/text_helpers.h"
#include "core/company_state.h"

namespace qlp {

namespace {
constexpr size_t kNameLength = 30;
constexpr size_t kPathOffset = 31;
constexpr size_t kPathLength = 21;

// length bytes of record from offset, blanks where the record is shorter.
std::string fieldOf(std::span<const uint8_t> record, size_t offset, size_t length) {
    std::string text(length, ' ');
    for (size_t i = 0; i < length && offset + i < record.size(); ++i) text[i] = static_cast<char>(record[offset + i]);
    return text;
}
}  // namespace

int decodeControlCount(std::span<const uint8_t> header) {
    if (header.size() < 2) return 0;
    const auto count = static_cast<int16_t>(header[0] | (header[1] << 8));
    return std::clamp(static_cast<int>(count), 0, kMaxCompanies);
}

ControlRecord decodeControlRecord(std::span<const uint8_t> record) {
    return {.name = fieldOf(record, 0, kNameLength), .dataPath = trimBlanks(fieldOf(record, kPathOffset, kPathLength))};
}

}  // namespace qlp
