// The built-in data: one sequence of items (texts and integers), read
// through a cursor. The program's own data is compiled from data/builtin.dat
// into constant tables at build time (tools/compile_data), so start-up parses
// nothing; parse() reads the same format at run time, for the build step and
// for catalogues that come from elsewhere.
//
// File format: items separated by blanks, one or several on a line. A text
// item is written in double quotes (a doubled quote stands for one quote
// character, and the text may hold blanks); an integer item is a decimal
// number, optionally negative. Blank lines and lines starting with "#" are
// comments; the comment lines are kept with the item they stand before, for
// the notes they carry and for writing the data out again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlp {

// One item: a text held as its place in the data's texts, or a number held
// in the place's bits. Eight bytes, as a large catalogue has a million. A
// number beyond 32 bits (which no reader takes) is kept aside in parsed
// data, so that the index can refuse it at its line.
struct DataItem {
    static constexpr uint32_t kNumber = UINT32_MAX;          // textLength of a number item
    static constexpr uint32_t kWideNumber = UINT32_MAX - 1;  // one beyond 32 bits: textStart is its place aside

    uint32_t textStart = 0;
    uint32_t textLength = kNumber;

    constexpr bool isText() const { return textLength < kWideNumber; }
    constexpr bool isNarrowNumber() const { return textLength == kNumber; }
    static constexpr DataItem ofNumber(int32_t value) { return {static_cast<uint32_t>(value), kNumber}; }
};

// One comment line as written ("# ..."), the source line it was on and the
// index of the item it stands before (the item count after the last item).
struct DataComment {
    uint32_t item = 0;
    uint32_t line = 0;
    std::string_view text;
};

class BuiltInData {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Data laid out elsewhere for the whole run (the compiled-in data).
    constexpr BuiltInData(std::span<const DataItem> items, std::string_view texts,
                          std::span<const DataComment> comments = {})
        : items_(items), texts_(texts), comments_(comments) {}

    // The data of this program.
    static const BuiltInData& instance();
    // Parses data in the file format; throws std::runtime_error naming the
    // line of a malformed item.
    static BuiltInData parse(std::string_view source);

    size_t size() const { return items_.size(); }
    std::span<const DataItem> items() const { return items_; }
    // All texts, one after the other; items point into it.
    std::string_view texts() const { return texts_; }

    bool isText(size_t index) const { return item(index).isText(); }
    // The text of a text item ("" for a number item).
    std::string_view text(size_t index) const;
    int64_t number(size_t index) const;
    // Source line of an item of parsed data; 0 when unknown.
    int lineOf(size_t index) const;
    // The comment lines in the order of the source.
    std::span<const DataComment> comments() const { return comments_; }

    // Index of the first text item at or after from that equals text, or npos.
    size_t find(std::string_view text, size_t from = 0) const;
    // Index of the first text item at or after from that starts with prefix.
    size_t findPrefix(std::string_view prefix, size_t from = 0) const;

private:
    struct Parsed {
        std::vector<DataItem> items;
        std::vector<int64_t> wideNumbers;  // the numbers beyond 32 bits, in order
        std::string texts;
        std::vector<int> lines;
        std::vector<DataComment> comments;  // views into commentTexts
        std::string commentTexts;
    };
    explicit BuiltInData(std::shared_ptr<const Parsed> parsed);
    // Throws std::out_of_range past the end.
    const DataItem& item(size_t index) const;

    std::shared_ptr<const Parsed> parsed_;  // owns the views of parsed data
    std::span<const DataItem> items_;
    std::string_view texts_;
    std::span<const DataComment> comments_;
};

// Reads items one after the other. Reading past the end, or a number where a
// text is stored (and the other way round), throws std::out_of_range: the
// data is built into the program and checked when it is compiled.
class DataCursor {
public:
    explicit DataCursor(const BuiltInData& data = BuiltInData::instance(), size_t position = 0)
        : data_(&data), position_(position) {}

    size_t position() const { return position_; }
    void seek(size_t position) { position_ = position; }
    bool atEnd() const { return position_ >= data_->size(); }

    std::string readText() { return std::string(readTextView()); }
    // The same without a copy: the text lives as long as the data.
    std::string_view readTextView();
    int32_t readNumber();

private:
    const BuiltInData* data_;
    size_t position_;
};

}  // namespace qlp
