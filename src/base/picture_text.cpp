#include "base/picture_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/amount_format.h"
#include "base/text_helpers.h"

namespace qlp {

namespace {

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |value| rounded to `places` decimals, halves away from zero, as whole and
// fraction digits. Works on the shortest decimal form of the value, so that
// 12.345 rounds to 12.35 although its binary form lies just below.
void roundedDigits(double value, int places, std::string& whole, std::string& fraction) {
    std::string text = plainDecimalText(std::fabs(value));
    const size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const size_t keep = static_cast<size_t>(std::max(places, 0));
    if (fraction.size() > keep) {
        const bool up = fraction[keep] >= '5';
        fraction.resize(keep);
        if (up) {
            std::string all = whole + fraction;
            const size_t before = all.size();
            incrementDigits(all);
            const size_t wholeLength = whole.size() + (all.size() - before);
            whole = all.substr(0, wholeLength);
            fraction = all.substr(wholeLength);
        }
    } else {
        fraction.append(keep - fraction.size(), '0');
    }
    const size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
}

std::string withThousands(const std::string& digits) {
    std::string result;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) result += ',';
        result += digits[i];
    }
    return result;
}

}  // namespace

// A number printed by a numeric picture: "#" digit positions, "," for
// thousands separators, "." the point and a trailing "-" for the sign;
// other characters of the mask are printed as they stand.
std::string pictureText(double number, std::string_view mask) {
    size_t start = std::string_view::npos;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '#' || (mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#')) {
            start = i;
            break;
        }
    }
    const int wholeForm = number < 0 ? -1 : 1;
    if (start == std::string_view::npos) {
        std::string whole, fraction;
        roundedDigits(number, 0, whole, fraction);
        return std::string(mask) + "%" + (wholeForm < 0 ? "-" : "") + whole;
    }
    size_t end = start;
    bool point = false;
    int before = 0;
    int after = 0;
    bool commas = false;
    while (end < mask.size()) {
        const char c = mask[end];
        if (c == '.' && !point) {
            point = true;
        } else if (c == '#' || c == ',') {
            if (point) {
                after += c == '#';
            } else {
                ++before;
                commas = commas || c == ',';
            }
        } else {
            break;
        }
        ++end;
    }
    const bool trailingMinus = end < mask.size() && mask[end] == '-';
    const std::string prefix(mask.substr(0, start));
    const std::string suffix(mask.substr(end + (trailingMinus ? 1 : 0)));

    std::string whole, fraction;
    roundedDigits(number, after, whole, fraction);
    const bool negative = number < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
    std::string wholeText = commas ? withThousands(whole) : whole;
    const std::string leadingSign = negative && !trailingMinus ? "-" : "";
    if (wholeText == "0" && static_cast<int>(leadingSign.size() + 1) > before) wholeText.clear();
    std::string body = leadingSign + wholeText;
    const std::string tail = (point ? "." + fraction : "") + (trailingMinus ? (negative ? "-" : " ") : "");
    if (static_cast<int>(body.size()) > before) return prefix + "%" + body + tail + suffix;
    return prefix + padLeft(body, static_cast<size_t>(before)) + tail + suffix;
}

double numericValue(std::string_view text) {
    std::string number;
    size_t i = 0;
    bool started = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        // A sign only first, digits anywhere: the same step, two conditions.
        if (!started && (c == '-' || c == '+')) {  // NOLINT(bugprone-branch-clone)
            number += c;
            started = true;
        } else if (c >= '0' && c <= '9') {
            number += c;
            started = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
            started = true;
        } else {
            break;
        }
    }
    if (number.find_first_of("0123456789") == std::string::npos) return 0;
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace qlp
