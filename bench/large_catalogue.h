// A large catalogue made from the built-in one: its state and local tables
// copied as many times as asked, each copy's codes with a date of its own,
// so that every code is still given once and the lookup lists and catalogue
// lists (which name the first copy's tables) stay true.
#pragma once

#include <string>
#include <string_view>

namespace qlp::bench {

inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isUpperChar(char c) { return c >= 'A' && c <= 'Z'; }

// A line that opens a table: "\"AZ010492H: ...".
inline bool opensTableLine(std::string_view line) {
    if (line.size() < 11 || line[0] != '"' || !isUpperChar(line[1]) || !isUpperChar(line[2])) return false;
    for (size_t i = 3; i < 9; ++i)
        if (!isDigitChar(line[i])) return false;
    return line[9] == ':' || (line[9] == 'H' && line[10] == ':');
}

// The date copy (1 and up) gives its codes: the built-in tables' years are
// 81 to 92, so a copy takes a year outside them, and past those 88 years the
// month moves on by 12 as well (such a date is only a finding of --check).
inline std::string copyDate(std::string_view date, int copy) {
    constexpr int kFreeYears = 88;
    const int n = (copy - 1) % kFreeYears;
    const int year = n <= 80 ? n : n + 12;
    int month = (date[0] - '0') * 10 + (date[1] - '0');
    if (month == 0) month = 1;
    month += 12 * ((copy - 1) / kFreeYears);
    auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; };
    return two(month) + two(year);
}

// The catalogue text with the state and local tables given copies times.
inline std::string largeCatalogue(const std::string& builtIn, int copies) {
    const size_t start = builtIn.find("# State and local tables in storage order.");
    const size_t end = builtIn.find("\"END:\"");
    if (start == std::string::npos || end == std::string::npos || end < start) return builtIn;
    const std::string_view block = std::string_view(builtIn).substr(start, end - start);
    std::string large = builtIn.substr(0, end);
    for (int copy = 1; copy < copies; ++copy) {
        size_t at = 0;
        while (at < block.size()) {
            size_t stop = block.find('\n', at);
            stop = stop == std::string_view::npos ? block.size() : stop + 1;
            const std::string_view line = block.substr(at, stop - at);
            if (opensTableLine(line)) {
                large.append(line.substr(0, 5));
                large += copyDate(line.substr(5, 4), copy);
                large.append(line.substr(9));
            } else {
                large.append(line);
            }
            at = stop;
        }
    }
    return large + builtIn.substr(end);
}

}  // namespace qlp::bench
