#include "base/text_helpers.h"

#include <cctype>
#include <cmath>

namespace qlp {

namespace {
std::string trimSet(std::string_view text, std::string_view set) {
    size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(set);
    return std::string(text.substr(first, last - first + 1));
}
}  // namespace

std::string trimBlanks(std::string_view text) { return trimSet(text, " \t"); }

std::string trimBlanksAndNuls(std::string_view text) { return trimSet(text, std::string_view(" \t\0", 3)); }

std::string centreText(std::string_view text, int width) {
    if (width <= 0) return "";
    std::string trimmed = trimBlanks(text);
    const size_t w = static_cast<size_t>(width);
    if (trimmed.size() >= w) return trimmed.substr(0, w);
    std::string result(w, ' ');
    result.replace((w - trimmed.size()) / 2, trimmed.size(), trimmed);
    return result;
}

std::string capitalise(std::string_view text) {
    std::string result = trimBlanks(text);
    for (size_t i = 0; i < result.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(result[i]);
        result[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return result;
}

std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string padOrCut(std::string_view text, size_t width) {
    std::string result(text.substr(0, width));
    result.resize(width, ' ');
    return result;
}

int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Characters from (1-based) position `from`, at most `count` of them; ""
// when the text is shorter.
std::string mid(std::string_view text, size_t from, size_t count) {
    if (from < 1 || from > text.size()) return "";
    return std::string(text.substr(from - 1, count));
}

std::string padRight(std::string_view text, size_t width) {
    std::string result(text);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

std::string padLeft(std::string_view text, size_t width) {
    std::string result(text);
    if (result.size() < width) result.insert(0, width - result.size(), ' ');
    return result;
}

}  // namespace qlp
