#include "taxdata/builtin_data.h"

#include <charconv>
#include <limits>
#include <stdexcept>

// The data file is assembled into the program's read-only data.
asm(".section .rodata\n"
    ".global qlptax_builtin_start\n"
    "qlptax_builtin_start:\n"
    ".incbin \"" QLPTAX_BUILTIN_DATA "\"\n"
    ".global qlptax_builtin_end\n"
    "qlptax_builtin_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const char qlptax_builtin_start[];
extern "C" const char qlptax_builtin_end[];

namespace qlp {

const BuiltInData& BuiltInData::instance() {
    static const BuiltInData data = parse(std::string_view(qlptax_builtin_start, static_cast<size_t>(qlptax_builtin_end - qlptax_builtin_start)));
    return data;
}

BuiltInData BuiltInData::parse(std::string_view source) {
    BuiltInData data;
    size_t lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;

        auto fail = [lineNumber](const char* what) {
            return std::runtime_error("builtin.dat line " + std::to_string(lineNumber) + ": " + what);
        };
        // Items on one line are separated by blanks; a text may hold blanks.
        size_t i = first;
        while (i < line.size()) {
            DataItem item;
            if (line[i] == '"') {
                item.isText = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    if (line[i] == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            item.text.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    item.text.push_back(line[i++]);
                }
                if (!closed) throw fail("unterminated text");
                if (i < line.size() && line[i] != ' ' && line[i] != '\t') throw fail("lone quote in text");
            } else {
                size_t stop = line.find_first_of(" \t", i);
                if (stop == std::string_view::npos) stop = line.size();
                const char* begin = line.data() + i;
                const char* last = line.data() + stop;
                auto [ptr, ec] = std::from_chars(begin, last, item.number);
                if (ec != std::errc() || ptr != last) throw fail("not a number or a quoted text");
                i = stop;
            }
            data.items_.push_back(std::move(item));
            i = line.find_first_not_of(" \t", i);
            if (i == std::string_view::npos) break;
        }
    }
    return data;
}

size_t BuiltInData::find(std::string_view text, size_t from) const {
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].isText && items_[i].text == text) return i;
    return npos;
}

size_t BuiltInData::findPrefix(std::string_view prefix, size_t from) const {
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].isText && items_[i].text.compare(0, prefix.size(), prefix) == 0) return i;
    return npos;
}

std::string DataCursor::readText() {
    const DataItem& item = data_->at(position_);
    if (!item.isText) throw std::out_of_range("built-in data: number where a text belongs at item " + std::to_string(position_));
    ++position_;
    return item.text;
}

int32_t DataCursor::readNumber() {
    const DataItem& item = data_->at(position_);
    if (item.isText) throw std::out_of_range("built-in data: text where a number belongs at item " + std::to_string(position_));
    if (item.number < std::numeric_limits<int32_t>::min() || item.number > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("built-in data: number out of range at item " + std::to_string(position_));
    ++position_;
    return static_cast<int32_t>(item.number);
}

}  // namespace qlp
