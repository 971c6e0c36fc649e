#include "taxdata/builtin_data.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace qlp {

namespace {
// The item separators; scanned for by hand, as the library's searches for
// a set of characters take a call per character.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the decimal integer from first to last as std::from_chars does;
// false when it is not one. Up to 18 digits cannot overflow, which covers
// every figure of a catalogue; longer ones are left to the library.
bool readInteger(const char* first, const char* last, int64_t& value) {
    const bool negative = first < last && *first == '-';
    const char* p = first + (negative ? 1 : 0);
    if (p == last || last - p > 18) {
        auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last;
    }
    int64_t magnitude = 0;
    for (; p < last; ++p) {
        const auto digit = static_cast<unsigned char>(*p - '0');
        if (digit > 9) return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// Where an item of parsed data is: its index, the offset of its first
// character in the text, and its line.
struct Place {
    uint32_t item = 0;
    uint32_t offset = 0;
    uint32_t line = 0;
};
// The same kept for every so many items, which bounds what a read out of
// order decodes; the item is the mark's place in the list.
struct Mark {
    uint32_t offset = 0;
    uint32_t line = 0;
};
constexpr uint32_t kNoItem = UINT32_MAX;
constexpr uint32_t kMarkEvery = 32;
}  // namespace

struct BuiltInData::Source {
    std::string text;
    size_t items = 0;
    size_t firstWide = npos;
    std::vector<Mark> marks;  // item k * kMarkEvery for every k
    std::vector<DataComment> comments;

    // The item decoded last, for the reads in order after it.
    mutable Place last{kNoItem, 0, 0};
    mutable uint32_t lastEnd = 0;  // the offset just past it
    mutable bool lastIsText = false;
    mutable int64_t lastNumber = 0;
    mutable std::string_view lastText;
    mutable std::map<uint32_t, std::string> unescaped;  // the texts that hold a doubled quote, by offset

    // The place's parts go apart: a Place built on the stack and read back
    // whole would stall every step.
    void decode(uint32_t item, uint32_t offset, uint32_t line) const;
    void step() const;
    void seek(size_t index) const;
};

// Decodes the item at a place of checked text.
void BuiltInData::Source::decode(uint32_t item, uint32_t offset, uint32_t line) const {
    last.item = item;
    last.offset = offset;
    last.line = line;
    const char* const base = text.data();
    const char* const stop = base + text.size();
    const char* p = base + offset;
    if (*p == '"') {
        const char* const open = p + 1;
        // Most texts are a letter or two: looked through by hand before the
        // library's search. The checked text has a closing quote on the line.
        const char* quote = open;
        for (int n = 0; n < 8 && *quote != '"'; ++n) ++quote;
        if (*quote != '"') quote = static_cast<const char*>(std::memchr(quote, '"', static_cast<size_t>(stop - quote)));
        if (quote[1] == '"') {
            // A doubled quote stands for one: the text is kept undoubled.
            auto [it, added] = unescaped.try_emplace(offset);
            const char* q = open;
            for (;;) {
                quote = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(stop - q)));
                if (added) it->second.append(q, quote);
                if (quote[1] != '"') break;
                if (added) it->second.push_back('"');
                q = quote + 2;
            }
            lastText = it->second;
        } else {
            lastText = std::string_view(open, static_cast<size_t>(quote - open));
        }
        lastIsText = true;
        lastEnd = static_cast<uint32_t>(quote + 1 - base);
        return;
    }
    // A checked number: a sign, then digits up to a blank or the line's end.
    const char* q = p;
    const bool negative = *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    uint64_t magnitude = 0;
    for (auto digit = static_cast<unsigned char>(*q - '0'); digit <= 9; digit = static_cast<unsigned char>(*++q - '0'))
        magnitude = magnitude * 10 + digit;
    if (q - digits > 18) {
        readInteger(p, q, lastNumber);  // beyond what the loop holds exactly
    } else {
        const auto value = static_cast<int64_t>(magnitude);
        lastNumber = negative ? -value : value;
    }
    lastIsText = false;
    lastEnd = static_cast<uint32_t>(q - base);
}

// Decodes the item after the one decoded last: past blanks, line ends,
// blank lines and comment lines. In checked text a carriage return outside
// a text stands only before a line end, and the text ends in a NUL.
void BuiltInData::Source::step() const {
    const char* const base = text.data();
    const char* p = base + lastEnd;
    uint32_t line = last.line;
    for (;;) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
        } else if (c == '\n') {
            ++p;
            ++line;
            // At a line's start: blank lines and comment lines are passed.
            for (;;) {
                while (*p == ' ' || *p == '\t') ++p;
                if (*p != '#') break;
                // A comment runs to its line's end, and an item follows it.
                p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(base + text.size() - p)));
            }
        } else {
            break;
        }
    }
    decode(last.item + 1, static_cast<uint32_t>(p - base), line);
}

void BuiltInData::Source::seek(size_t index) const {
    if (last.item == index) return;
    // Reads in order go on from the item before.
    if (last.item < index && index - last.item < kMarkEvery) {
        while (last.item < index) step();
        return;
    }
    const size_t k = index / kMarkEvery;
    const auto item = static_cast<uint32_t>(k * kMarkEvery);
    if (last.item == kNoItem || last.item > index || last.item < item) decode(item, marks[k].offset, marks[k].line);
    while (last.item < index) step();
}

BuiltInData::BuiltInData(std::shared_ptr<const Source> source) : source_(std::move(source)) {
    comments_ = source_->comments;
}

// The whole text is checked here, line by line, as the items are counted;
// nothing of an item is kept but a mark every so many items.
BuiltInData BuiltInData::parse(std::string sourceText, DataItemSink* sink) {
    auto source = std::make_shared<Source>();
    source->text = std::move(sourceText);
    const std::string& text = source->text;
    if (text.size() >= std::numeric_limits<uint32_t>::max()) throw std::runtime_error("too much text");
    const char* const base = text.data();
    const char* const stop = base + text.size();
    uint32_t items = 0;
    uint32_t lineNumber = 0;
    uint32_t lastCommentLine = 0;
    const char* p = base;
    while (p < stop) {
        ++lineNumber;
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
        const char* const next = newline == nullptr ? stop : newline + 1;
        const char* lineEnd = newline == nullptr ? stop : newline;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        while (p < lineEnd && isBlank(*p)) ++p;
        if (p == lineEnd) {
            p = next;
            continue;
        }
        if (*p == '#') {
            // A comment line right after another goes on its block.
            if (lineNumber == lastCommentLine + 1 && !source->comments.empty()) {
                std::string_view& block = source->comments.back().text;
                block = std::string_view(block.data(), static_cast<size_t>(lineEnd - block.data()));
            } else {
                source->comments.push_back({items, lineNumber, std::string_view(p, static_cast<size_t>(lineEnd - p))});
            }
            lastCommentLine = lineNumber;
            p = next;
            continue;
        }

        auto fail = [lineNumber](const char* what) {
            return std::runtime_error("line " + std::to_string(lineNumber) + ": " + what);
        };
        // Items on one line are separated by blanks; a text may hold blanks.
        while (p < lineEnd) {
            if (items % kMarkEvery == 0) source->marks.push_back({static_cast<uint32_t>(p - base), lineNumber});
            if (*p == '"') {
                const char* const open = ++p;
                for (;;) {
                    const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(lineEnd - p)));
                    if (quote == nullptr) throw fail("unterminated text");
                    p = quote + 1;
                    if (p < lineEnd && *p == '"') {
                        ++p;
                        continue;
                    }
                    break;
                }
                if (p < lineEnd && !isBlank(*p)) throw fail("lone quote in text");
                if (sink != nullptr && sink->listening)
                    sink->text(items, std::string_view(open, static_cast<size_t>(p - 1 - open)));
            } else {
                const char* const first = p;
                while (p < lineEnd && !isBlank(*p)) ++p;
                int64_t number = 0;
                if (!readInteger(first, p, number)) throw fail("not a number or a quoted text");
                if ((number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) &&
                    source->firstWide == npos)
                    source->firstWide = items;
                if (sink != nullptr && sink->listening) sink->number(items, number);
            }
            ++items;
            while (p < lineEnd && isBlank(*p)) ++p;
        }
        p = next;
    }
    source->items = items;
    // Kept for the whole run: without the room they grew into.
    source->marks.shrink_to_fit();
    source->comments.shrink_to_fit();
    return BuiltInData(std::move(source));
}

const DataItem& BuiltInData::item(size_t index) const {
    if (index >= items_.size()) throw std::out_of_range("built-in data: no item " + std::to_string(index));
    return items_[index];
}

size_t BuiltInData::size() const { return source_ ? source_->items : items_.size(); }

bool BuiltInData::textAt(size_t index, std::string_view& text) const {
    if (!source_) {
        const DataItem& at = item(index);
        if (!at.isText()) return false;
        text = texts_.substr(at.textStart, at.textLength);
        return true;
    }
    if (index >= source_->items) throw std::out_of_range("built-in data: no item " + std::to_string(index));
    source_->seek(index);
    if (!source_->lastIsText) return false;
    text = source_->lastText;
    return true;
}

bool BuiltInData::numberAt(size_t index, int64_t& number) const {
    if (!source_) {
        const DataItem& at = item(index);
        if (at.isText()) return false;
        number = static_cast<int32_t>(at.textStart);
        return true;
    }
    if (index >= source_->items) throw std::out_of_range("built-in data: no item " + std::to_string(index));
    source_->seek(index);
    if (source_->lastIsText) return false;
    number = source_->lastNumber;
    return true;
}

bool BuiltInData::isText(size_t index) const {
    std::string_view text;
    return textAt(index, text);
}

int64_t BuiltInData::number(size_t index) const {
    int64_t number = 0;
    numberAt(index, number);
    return number;
}

std::string_view BuiltInData::text(size_t index) const {
    std::string_view text;
    textAt(index, text);
    return text;
}

int BuiltInData::lineOf(size_t index) const {
    if (!source_ || index >= source_->items) return 0;
    source_->seek(index);
    return static_cast<int>(source_->last.line);
}

size_t BuiltInData::firstWideNumber() const { return source_ ? source_->firstWide : npos; }

size_t BuiltInData::find(std::string_view text, size_t from) const {
    std::string_view at;
    for (size_t i = from; i < size(); ++i)
        if (textAt(i, at) && at == text) return i;
    return npos;
}

size_t BuiltInData::findPrefix(std::string_view prefix, size_t from) const {
    std::string_view at;
    for (size_t i = from; i < size(); ++i)
        if (textAt(i, at) && at.starts_with(prefix)) return i;
    return npos;
}

std::string_view DataCursor::readTextView() {
    std::string_view text;
    if (!data_->textAt(position_, text))
        throw std::out_of_range("built-in data: number where a text belongs at item " + std::to_string(position_));
    ++position_;
    return text;
}

int32_t DataCursor::readNumber() {
    int64_t number = 0;
    if (!data_->numberAt(position_, number))
        throw std::out_of_range("built-in data: text where a number belongs at item " + std::to_string(position_));
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("built-in data: number out of range at item " + std::to_string(position_));
    ++position_;
    return static_cast<int32_t>(number);
}

}  // namespace qlp
