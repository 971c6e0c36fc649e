// Amounts as text: the picture masks of the reports and screens, and exact
// decimal texts of scaled integers for exports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlp {

// Formats a scaled integer amount by a picture mask without rounding: the
// mask's digits after its point are the amount's implied decimals. decimals
// is accepted and not used. A mask over 24 characters gives "".
std::string formatAmount(double amount, int decimals, std::string_view mask);

// The shortest decimal text that reads back as the value, never with an
// exponent ("1250", "12.5", "0.001").
std::string plainDecimalText(double value);

// A scaled integer as an exact decimal text with the given number of
// decimals: decimalText(-594, 2) is "-5.94", decimalText(1500000, 5)
// "15.00000".
std::string decimalText(int64_t value, int decimals);

}  // namespace qlp
