#include "base/amount_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qlp {

namespace {

std::string padLeft(std::string_view text, size_t width) {
    std::string result(text);
    if (result.size() < width) result.insert(0, width - result.size(), ' ');
    return result;
}

}  // namespace

std::string plainDecimalText(double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    if (text == "-0") text = "0";
    return text;
}

std::string decimalText(int64_t value, int decimals) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    const size_t places = static_cast<size_t>(std::max(decimals, 0));
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0) digits.insert(digits.size() - places, ".");
    return negative ? "-" + digits : digits;
}

std::string formatAmount(double amount, int decimals, std::string_view maskText) {
    (void)decimals;
    if (maskText.size() > 24) return "";
    std::string mask(maskText);

    // Digit positions before and after the point decide whether the
    // separators still fit.
    const size_t point = mask.find('.');
    auto positions = [](std::string_view part) {
        return static_cast<int>(std::count(part.begin(), part.end(), '#') + std::count(part.begin(), part.end(), ','));
    };
    int before = positions(std::string_view(mask).substr(0, point));
    const int after = point == std::string::npos ? 0 : 1 + positions(std::string_view(mask).substr(point + 1));

    if (!std::isfinite(amount)) amount = 0;
    // The amount is a scaled integer; a fraction, which no caller passes,
    // is dropped rather than rounded.
    const double magnitude = std::trunc(std::fabs(amount));
    const bool negative = std::trunc(amount) < 0;
    // Every amount of the program is a whole number of the smallest unit, so
    // the digits come from an integer conversion where the value fits.
    std::string t;
    if (magnitude < 9.0e18) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(magnitude));
        t.assign(digits, error == std::errc() ? end : digits);
    } else {
        t = plainDecimalText(magnitude);
    }

    const bool hasComma = mask.find(',') != std::string::npos;
    bool separators = hasComma;
    if (hasComma) {
        before -= before / 4;
        if (static_cast<int>(t.size()) + 1 > before + after) separators = false;
    }

    bool percentSuffix = false;
    bool trailingMinus = false;
    const size_t percent = mask.find('%');
    if (percent != std::string::npos && percent + 1 == mask.size()) {
        mask.pop_back();
        percentSuffix = true;
    }
    const size_t minus = mask.find('-');
    if (minus != std::string::npos && minus + 1 == mask.size()) {
        mask.pop_back();
        trailingMinus = true;
    }
    // Without a trailing minus the sign leads, also when the mask has no
    // "-" at all, so that a negative amount never reads as positive.
    const bool leadingMinus = !trailingMinus;

    const size_t length = mask.size();
    const size_t maskPoint = mask.find('.');
    const size_t d = maskPoint == std::string::npos ? 0 : mask.size() - maskPoint - 1;

    if (t.size() < d) t.insert(0, d - t.size(), '0');
    if (d > 0) t.insert(t.size() - d, ".");
    if (!t.empty() && t[0] == '.') t.insert(0, "0");

    if (mask.find('$') != std::string::npos) t.insert(0, "$");
    if (negative && leadingMinus) t.insert(0, "-");
    if (mask.find('+') != std::string::npos && (t.empty() || t[0] != '-')) t.insert(0, "+");

    if (separators) {
        const size_t dot = t.find('.');
        const long end = dot == std::string::npos ? static_cast<long>(t.size()) + 1 : static_cast<long>(dot) + 1;
        for (long position = end - 4; position >= 1; position -= 3) {
            if (t[static_cast<size_t>(position - 1)] >= '0' && t[static_cast<size_t>(position - 1)] <= '9') t.insert(static_cast<size_t>(position), ",");
        }
    }

    std::string result = t.size() > length ? "%" + t : padLeft(t, length);
    if (mask.find('*') != std::string::npos) std::replace(result.begin(), result.end(), ' ', '*');
    if (percentSuffix) {
        result += '%';
    } else if (trailingMinus && negative) {
        result += '-';
    }
    return result;
}

}  // namespace qlp
