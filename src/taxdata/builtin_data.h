// The built-in data: one sequence of items (texts and integers), read
// through a cursor. The program's own data is compiled from data/builtin.dat
// into constant tables at build time (tools/compile_data), so start-up parses
// nothing; parse() reads the same format at run time, for the build step and
// for catalogues that come from elsewhere. Parsed data is checked whole once
// and then read in place: it keeps the text and a mark every so many items,
// and decodes an item when it is asked for, so that a catalogue takes
// hardly more memory than its file and a run reads only what it uses. Reads
// in order cost a step each; reading parsed data changes what it remembers
// of the last read, so it is for one thread at a time.
//
// File format: items separated by blanks, one or several on a line. A text
// item is written in double quotes (a doubled quote stands for one quote
// character, and the text may hold blanks); an integer item is a decimal
// number, optionally negative. Blank lines and lines starting with "#" are
// comments; the comment lines are kept with the item they stand before, for
// the notes they carry and for writing the data out again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlp {

// One item of the compiled-in data: a text held as its place in the data's
// texts, or a number held in the place's bits.
struct DataItem {
    static constexpr uint32_t kNumber = UINT32_MAX;  // textLength of a number item

    uint32_t textStart = 0;
    uint32_t textLength = kNumber;

    constexpr bool isText() const { return textLength != kNumber; }
    static constexpr DataItem ofNumber(int32_t value) { return {static_cast<uint32_t>(value), kNumber}; }
};

// A block of comment lines (lines one after the other that open with "#"):
// the source line of its first, the index of the item it stands before (the
// item count after the last item), and its lines as written, from the first
// "#" to the end of the last line; forEachCommentLine gives them one by one.
struct DataComment {
    uint32_t item = 0;
    uint32_t line = 0;
    std::string_view text;
};

// Calls visit with each line of a comment block, from its "#" to its end.
template <typename Visit>
void forEachCommentLine(const DataComment& block, Visit visit) {
    std::string_view rest = block.text;
    for (;;) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line.substr(std::min(line.find('#'), line.size())));
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

// Told each item in order as parse() checks the data, so that a reader of
// the whole data (the catalogue's index) does its work in the same pass.
// A text is given as written between its quotes: a doubled quote is still
// doubled. Once listening is false, nothing more is told.
class DataItemSink {
public:
    virtual ~DataItemSink() = default;
    virtual void text(size_t index, std::string_view written) = 0;
    virtual void number(size_t index, int64_t number) = 0;
    bool listening = true;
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
    // Checks data in the file format and keeps its text, whose items are
    // then read in place as they are asked for; throws std::runtime_error
    // naming the line of a malformed item. A sink is told the items.
    static BuiltInData parse(std::string source, DataItemSink* sink = nullptr);

    size_t size() const;
    // The items and texts of the compiled-in data; empty for parsed data,
    // whose items live in its text.
    std::span<const DataItem> items() const { return items_; }
    std::string_view texts() const { return texts_; }

    bool isText(size_t index) const;
    // The text or the number of an item in one look; false when the item is
    // of the other kind. Past the end they throw std::out_of_range.
    bool textAt(size_t index, std::string_view& text) const;
    bool numberAt(size_t index, int64_t& number) const;
    // The text of a text item ("" for a number item); it lives as long as
    // the data.
    std::string_view text(size_t index) const;
    int64_t number(size_t index) const;
    // Source line of an item of parsed data; 0 when unknown.
    int lineOf(size_t index) const;
    // The comment blocks in the order of the source.
    std::span<const DataComment> comments() const { return comments_; }
    // The first number beyond 32 bits (which no reader takes), or npos.
    size_t firstWideNumber() const;

    // Index of the first text item at or after from that equals text, or npos.
    size_t find(std::string_view text, size_t from = 0) const;
    // Index of the first text item at or after from that starts with prefix.
    size_t findPrefix(std::string_view prefix, size_t from = 0) const;

private:
    struct Source;
    explicit BuiltInData(std::shared_ptr<const Source> source);
    // Throws std::out_of_range past the end.
    const DataItem& item(size_t index) const;

    std::shared_ptr<const Source> source_;  // parsed data: its text and where its items are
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
