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
    if (tooLong_) return;
    shape_ = shapeOf(mask);
    // The separators fit an amount of up to before - before / 4 + after - 1
    // digits: those below 10 to that power.
    const int digits = shape_.before - shape_.before / 4 + shape_.after - 1;
    separatorsBelow_ = digits <= 0 ? 0 : UINT64_MAX;
    if (digits > 0 && digits < 20) {
        separatorsBelow_ = 1;
        for (int i = 0; i < digits; ++i) separatorsBelow_ *= 10;
    }
}

std::string AmountMask::format(double amount) const {
    std::string result;
    if (tooLong_) return result;
    if (!std::isfinite(amount)) amount = 0;
    // The amount is a scaled integer; a fraction, which no caller passes,
    // is dropped rather than rounded.
    char digits[400];
    const size_t count = magnitudeDigits(std::trunc(std::fabs(amount)), digits);
    compose(std::trunc(amount) < 0, std::string_view(digits, count), result);
    return result;
}

void AmountMask::formatInto(std::string& out, int64_t amount) const {
    out.clear();
    if (tooLong_) return;
    const Shape& mask = shape_;
    const bool negative = amount < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const bool separators = mask.comma && magnitude < separatorsBelow_;

    // What compose makes, written from its last digit back: the decimals,
    // the point, the whole part (at least a 0) with its separators, "$" and
    // the sign; then the padding before it and the suffix after it. The
    // mask's 24 characters bound every part.
    char buffer[112];
    char* const end = buffer + 104;
    char* t = end;
    uint64_t v = magnitude;
    for (size_t i = 0; i < mask.decimals; ++i) {
        *--t = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    if (mask.decimals > 0) *--t = '.';
    int inGroup = 0;
    do {
        if (separators && inGroup == 3) {
            *--t = ',';
            inGroup = 0;
        }
        *--t = static_cast<char>('0' + v % 10);
        v /= 10;
        ++inGroup;
    } while (v > 0);
    if (mask.dollar) *--t = '$';
    if (negative && !mask.trailingMinus) {
        *--t = '-';
    } else if (mask.plus) {
        *--t = '+';
    }
    const auto n = static_cast<size_t>(end - t);
    if (n > mask.length) {
        *--t = '%';
    } else {
        const char fill = mask.star ? '*' : ' ';
        for (size_t i = n; i < mask.length; ++i) *--t = fill;
    }
    char* last = end;
    if (mask.percentSuffix) {
        *last++ = '%';
    } else if (mask.trailingMinus && negative) {
        *last++ = '-';
    }
    out.append(t, static_cast<size_t>(last - t));
}

void AmountMask::compose(bool negative, std::string_view digits, std::string& out) const {
    const Shape& mask = shape_;
    const size_t count = digits.size();
    // The separators are left out when they would not fit.
    const bool separators = mask.comma && static_cast<int>(count) + 1 <= mask.before - mask.before / 4 + mask.after;

    // Sign, "$", the whole part with its separators, the point and the
    // decimals, composed in place after room for the padding (at most 400
    // digits, a third as many separators, and the mask's own 24 characters).
    const size_t fraction = mask.decimals;
    const std::string_view whole = count > fraction ? digits.substr(0, count - fraction) : std::string_view("0");
    char buffer[640];
    char* const start = buffer + 32;
    char* t = start;
    // Without a trailing minus the sign leads, also when the mask has no
    // "-" at all, so that a negative amount never reads as positive.
    if (negative && !mask.trailingMinus) {
        *t++ = '-';
    } else if (mask.plus) {
        *t++ = '+';
    }
    if (mask.dollar) *t++ = '$';
    // Digits up to the first separator, then groups of three.
    size_t group = separators ? (whole.size() % 3 == 0 ? 3 : whole.size() % 3) : whole.size();
    for (size_t i = 0; i < whole.size(); ++i) {
        if (group == 0) {
            *t++ = ',';
            group = 3;
        }
        *t++ = whole[i];
        --group;
    }
    if (fraction > 0) {
        *t++ = '.';
        for (size_t i = count; i < fraction; ++i) *t++ = '0';
        for (size_t i = count > fraction ? count - fraction : 0; i < count; ++i) *t++ = digits[i];
    }

    const auto n = static_cast<size_t>(t - start);
    char* from = start;
    if (n > mask.length) {
        *--from = '%';
    } else {
        const char fill = mask.star ? '*' : ' ';
        for (size_t i = n; i < mask.length; ++i) *--from = fill;
    }
    if (mask.percentSuffix) {
        *t++ = '%';
    } else if (mask.trailingMinus && negative) {
        *t++ = '-';
    }
    out.append(from, static_cast<size_t>(t - from));
}

}  // namespace qlp
