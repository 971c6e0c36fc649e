// The built-in data: one sequence of items (texts and integers) assembled
// into the executable from data/builtin.dat, read through a cursor.
//
// File format: items separated by blanks, one or several on a line. A text
// item is written in double quotes (a doubled quote stands for one quote
// character, and the text may hold blanks); an integer item is a decimal
// number, optionally negative. Blank lines and lines starting with "#" are
// comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlp {

struct DataItem {
    bool isText = false;
    std::string text;
    int64_t number = 0;
};

class BuiltInData {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // The data of this program, parsed once.
    static const BuiltInData& instance();
    // Parses data in the file format; throws std::runtime_error naming the
    // line of a malformed item.
    static BuiltInData parse(std::string_view source);

    const std::vector<DataItem>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    const DataItem& at(size_t index) const { return items_.at(index); }

    // Index of the first text item at or after from that equals text, or npos.
    size_t find(std::string_view text, size_t from = 0) const;
    // Index of the first text item at or after from that starts with prefix.
    size_t findPrefix(std::string_view prefix, size_t from = 0) const;

private:
    std::vector<DataItem> items_;
};

// Reads items one after the other. Reading past the end, or a number where a
// text is stored (and the other way round), throws std::out_of_range: the
// data is built into the program and checked by its tests.
class DataCursor {
public:
    explicit DataCursor(const BuiltInData& data = BuiltInData::instance(), size_t position = 0)
        : data_(&data), position_(position) {}

    size_t position() const { return position_; }
    void seek(size_t position) { position_ = position; }
    bool atEnd() const { return position_ >= data_->size(); }

    std::string readText();
    int32_t readNumber();

private:
    const BuiltInData* data_;
    size_t position_;
};

}  // namespace qlp
