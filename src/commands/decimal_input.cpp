#include "commands/decimal_input.h"

#include <cstdint>
#include <limits>

namespace qlp {

std::optional<int64_t> parseDecimal(std::string_view text, int decimals, bool fits32) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > 12 || fraction.size() > static_cast<size_t>(decimals)) return std::nullopt;
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    for (int i = 0; i < decimals; ++i) {
        const size_t at = static_cast<size_t>(i);
        const char c = at < fraction.size() ? fraction[at] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (fits32 && (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return value;
}

}  // namespace qlp
