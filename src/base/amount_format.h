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

// A picture mask read once, for formatting many amounts by it (a report's
// columns): format gives what formatAmount gives for the mask.
class AmountMask {
public:
    explicit AmountMask(std::string_view mask);
    std::string format(double amount) const;
    // The same for a whole amount, into out (whose room is used again).
    void formatInto(std::string& out, int64_t amount) const;

    struct Shape {
        size_t length = 0;    // without a trailing "%" or "-"
        size_t decimals = 0;  // positions after the point
        int before = 0;       // "#" and "," before the point (the whole mask without one)
        int after = 0;        // 1 + "#" and "," after the point; 0 without a point
        bool comma = false;
        bool dollar = false;
        bool plus = false;
        bool star = false;
        bool percentSuffix = false;  // the mask's only "%" is its last character
        bool trailingMinus = false;  // the only "-" is last (after a "%" is taken off)
    };

private:
    void compose(bool negative, std::string_view digits, std::string& out) const;

    bool tooLong_ = false;          // over 24 characters: every amount gives ""
    uint64_t separatorsBelow_ = 0;  // the magnitudes whose whole amount has room for separators
    Shape shape_;
};

// The shortest decimal text that reads back as the value, never with an
// exponent ("1250", "12.5", "0.001").
std::string plainDecimalText(double value);

// A scaled integer as an exact decimal text with the given number of
// decimals: decimalText(-594, 2) is "-5.94", decimalText(1500000, 5)
// "15.00000".
std::string decimalText(int64_t value, int decimals);
// The same text added to the end of out.
void appendDecimalText(std::string& out, int64_t value, int decimals);

}  // namespace qlp
