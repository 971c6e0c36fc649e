// Little-endian fields of PRTAX.DAT. Getters never look past the end of the
// bytes they are given: a field that does not fit reads as zero or as the
// bytes that are there. Putters grow the buffer with zeros as needed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlp::taxbytes {

inline bool fits(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    return offset <= bytes.size() && width <= bytes.size() - offset;
}

inline int16_t getInt16(std::span<const uint8_t> bytes, size_t offset) {
    if (!fits(bytes, offset, 2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return static_cast<int16_t>(v);
}

inline int32_t getInt32(std::span<const uint8_t> bytes, size_t offset) {
    if (!fits(bytes, offset, 4)) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// The raw bytes of a text field, exactly as stored.
inline std::string getText(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    if (offset >= bytes.size()) return {};
    const size_t n = std::min(width, bytes.size() - offset);
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), n);
}

inline void ensureSize(std::vector<uint8_t>& bytes, size_t size) {
    if (bytes.size() < size) bytes.resize(size, 0);
}

inline void putInt16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
    ensureSize(bytes, offset + 2);
    const uint16_t v = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(v & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
}

inline void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    ensureSize(bytes, offset + 4);
    const uint32_t v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A text padded with blanks or cut to its width.
inline void putText(std::vector<uint8_t>& bytes, size_t offset, std::string_view text, size_t width) {
    ensureSize(bytes, offset + width);
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace qlp::taxbytes
