#include "base/amount_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qlp {

std::string plainDecimalText(double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    if (text == "-0") text = "0";
    return text;
}

void appendDecimalText(std::string& out, int64_t value, int decimals) {
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto count = static_cast<size_t>(end - digits);
    const size_t places = static_cast<size_t>(std::max(decimals, 0));
    if (value < 0) out += '-';
    if (count <= places) {
        out += '0';
        if (places > 0) out += '.';
        out.append(places - count, '0');
        out.append(digits, count);
        return;
    }
    out.append(digits, count - places);
    if (places > 0) {
        out += '.';
        out.append(end - places, places);
    }
}

std::string decimalText(int64_t value, int decimals) {
    std::string text;
    appendDecimalText(text, value, decimals);
    return text;
}

namespace {

AmountMask::Shape shapeOf(std::string_view mask) {
    AmountMask::Shape shape;
    size_t point = std::string_view::npos;
    size_t firstPercent = std::string_view::npos;
    size_t firstMinus = std::string_view::npos;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '#' || c == ',') ++(point == std::string_view::npos ? shape.before : shape.after);
        if (c == '.' && point == std::string_view::npos) point = i;
        if (c == '%' && firstPercent == std::string_view::npos) firstPercent = i;
        if (c == '-' && firstMinus == std::string_view::npos) firstMinus = i;
        shape.comma |= c == ',';
        shape.dollar |= c == '$';
        shape.plus |= c == '+';
        shape.star |= c == '*';
    }
    if (point != std::string_view::npos) ++shape.after;
    shape.length = mask.size();
    shape.percentSuffix = firstPercent != std::string_view::npos && firstPercent + 1 == shape.length;
    if (shape.percentSuffix) --shape.length;
    shape.trailingMinus = firstMinus != std::string_view::npos && firstMinus + 1 == shape.length;
    if (shape.trailingMinus) --shape.length;
    shape.decimals = point == std::string_view::npos || point >= shape.length ? 0 : shape.length - point - 1;
    return shape;
}

// The digits of a whole amount's magnitude, into digits; their count.
size_t magnitudeDigits(double magnitude, char (&digits)[400]) {
    if (magnitude >= 9.0e18) {
        const std::string text = plainDecimalText(magnitude);
        const size_t n = std::min(text.size(), sizeof digits);
        std::copy_n(text.begin(), n, digits);
        return n;
    }
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(magnitude));
    return error == std::errc() ? static_cast<size_t>(end - digits) : 0;
}

}  // namespace

std::string formatAmount(double amount, int decimals, std::string_view mask) {
    (void)decimals;
    return AmountMask(mask).format(amount);
}

AmountMask::AmountMask(std::string_view mask) : tooLong_(mask.size() > 24) {
    if (!tooLong_) shape_ = shapeOf(mask);
}

std::string AmountMask::format(double amount) const {
    if (tooLong_) return "";
    const Shape& mask = shape_;
    if (!std::isfinite(amount)) amount = 0;
    // The amount is a scaled integer; a fraction, which no caller passes,
    // is dropped rather than rounded.
    const bool negative = std::trunc(amount) < 0;
    char digitBuffer[400];
    const size_t count = magnitudeDigits(std::trunc(std::fabs(amount)), digitBuffer);
    const std::string_view digits(digitBuffer, count);
    // The separators are left out when they would not fit.
    const bool separators = mask.comma && static_cast<int>(count) + 1 <= mask.before - mask.before / 4 + mask.after;

    // Sign, "$", the whole part with its separators, the point and the
    // decimals, composed in place.
    const size_t fraction = mask.decimals;
    const std::string_view whole = count > fraction ? digits.substr(0, count - fraction) : std::string_view("0");
    std::string t(whole.size() + whole.size() / 3 + fraction + 4, ' ');
    size_t n = 0;
    // Without a trailing minus the sign leads, also when the mask has no
    // "-" at all, so that a negative amount never reads as positive.
    if (negative && !mask.trailingMinus) {
        t[n++] = '-';
    } else if (mask.plus) {
        t[n++] = '+';
    }
    if (mask.dollar) t[n++] = '$';
    for (size_t i = 0; i < whole.size(); ++i) {
        if (separators && i > 0 && (whole.size() - i) % 3 == 0) t[n++] = ',';
        t[n++] = whole[i];
    }
    if (fraction > 0) {
        t[n++] = '.';
        for (size_t i = count; i < fraction; ++i) t[n++] = '0';
        for (size_t i = count > fraction ? count - fraction : 0; i < count; ++i) t[n++] = digits[i];
    }
    t.resize(n);

    std::string result;
    if (t.size() > mask.length) {
        result = "%" + t;
    } else {
        result.assign(mask.length - t.size(), mask.star ? '*' : ' ');
        result += t;
    }
    if (mask.percentSuffix) {
        result += '%';
    } else if (mask.trailingMinus && negative) {
        result += '-';
    }
    return result;
}

}  // namespace qlp
