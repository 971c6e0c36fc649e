// Decimal amounts typed on a command line or read from an export: "500",
// "1234.5", "-5.94", taken exactly as scaled integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlp {

// The text as an integer with the given implied decimals, exactly: at most
// that many digits after the point, an optional leading "-", within 32
// bits when fits32 (the files' fields). Nullopt for anything else.
std::optional<int64_t> parseDecimal(std::string_view text, int decimals, bool fits32 = true);

}  // namespace qlp
