#include "taxdata/builtin_data.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace qlp {

namespace {
// The item separators; scanned for by hand, as the library's searches for
// a set of characters take a call per character.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
size_t blankAt(std::string_view line, size_t i) {
    while (i < line.size() && !isBlank(line[i])) ++i;
    return i;
}
size_t nonBlankAt(std::string_view line, size_t i) {
    while (i < line.size() && isBlank(line[i])) ++i;
    return i;
}

// The number from begin to last as an item; false when it is none.
bool readNumberItem(const char* begin, const char* last, DataItem& item, std::vector<int64_t>& wideNumbers) {
    int64_t number = 0;
    auto [ptr, ec] = std::from_chars(begin, last, number);
    if (ec != std::errc() || ptr != last) return false;
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
        item = DataItem::ofNumber(static_cast<int32_t>(number));
    } else {
        item = {static_cast<uint32_t>(wideNumbers.size()), DataItem::kWideNumber};
        wideNumbers.push_back(number);
    }
    return true;
}
}  // namespace

BuiltInData::BuiltInData(std::shared_ptr<const Parsed> parsed)
    : parsed_(std::move(parsed)), items_(parsed_->items), texts_(parsed_->texts), comments_(parsed_->comments) {}

BuiltInData BuiltInData::parse(std::string_view source) {
    auto parsed = std::make_shared<Parsed>();
    // About one item for every ten bytes in a catalogue: a guess that saves
    // most of the growing.
    parsed->items.reserve(source.size() / 10);
    parsed->lines.reserve(source.size() / 10);
    // Comment texts are gathered first and viewed once the text no longer grows.
    std::vector<std::pair<size_t, size_t>> commentParts;
    int lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = nonBlankAt(line, 0);
        if (first == line.size()) continue;
        if (line[first] == '#') {
            const std::string_view comment = line.substr(first);
            commentParts.emplace_back(parsed->commentTexts.size(), comment.size());
            parsed->commentTexts.append(comment);
            parsed->comments.push_back(
                {static_cast<uint32_t>(parsed->items.size()), static_cast<uint32_t>(lineNumber), std::string_view()});
            continue;
        }

        auto fail = [lineNumber](const char* what) {
            return std::runtime_error("line " + std::to_string(lineNumber) + ": " + what);
        };
        // Items on one line are separated by blanks; a text may hold blanks.
        size_t i = first;
        while (i < line.size()) {
            DataItem item;
            if (line[i] == '"') {
                std::string& texts = parsed->texts;
                item.textStart = static_cast<uint32_t>(texts.size());
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    const size_t quote = line.find('"', i);
                    texts.append(line.substr(i, quote - i));
                    if (quote == std::string_view::npos) {
                        i = line.size();
                        break;
                    }
                    i = quote + 1;
                    if (i < line.size() && line[i] == '"') {
                        texts.push_back('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (!closed) throw fail("unterminated text");
                if (i < line.size() && line[i] != ' ' && line[i] != '\t') throw fail("lone quote in text");
                if (texts.size() >= std::numeric_limits<uint32_t>::max()) throw fail("too much text");
                item.textLength = static_cast<uint32_t>(texts.size() - item.textStart);
            } else {
                const size_t stop = blankAt(line, i);
                const char* begin = line.data() + i;
                const char* last = line.data() + stop;
                if (!readNumberItem(begin, last, item, parsed->wideNumbers))
                    throw fail("not a number or a quoted text");
                i = stop;
            }
            parsed->items.push_back(item);
            parsed->lines.push_back(lineNumber);
            i = nonBlankAt(line, i);
        }
    }
    for (size_t i = 0; i < commentParts.size(); ++i)
        parsed->comments[i].text =
            std::string_view(parsed->commentTexts).substr(commentParts[i].first, commentParts[i].second);
    return BuiltInData(std::move(parsed));
}

const DataItem& BuiltInData::item(size_t index) const {
    if (index >= items_.size()) throw std::out_of_range("built-in data: no item " + std::to_string(index));
    return items_[index];
}

int64_t BuiltInData::number(size_t index) const {
    const DataItem& at = item(index);
    if (at.isNarrowNumber()) return static_cast<int32_t>(at.textStart);
    if (at.isText() || parsed_ == nullptr || at.textStart >= parsed_->wideNumbers.size()) return 0;
    return parsed_->wideNumbers[at.textStart];
}

std::string_view BuiltInData::text(size_t index) const {
    const DataItem& at = item(index);
    return at.isText() ? texts_.substr(at.textStart, at.textLength) : std::string_view();
}

int BuiltInData::lineOf(size_t index) const {
    return parsed_ != nullptr && index < parsed_->lines.size() ? parsed_->lines[index] : 0;
}

size_t BuiltInData::find(std::string_view text, size_t from) const {
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].isText() && texts_.substr(items_[i].textStart, items_[i].textLength) == text) return i;
    return npos;
}

size_t BuiltInData::findPrefix(std::string_view prefix, size_t from) const {
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].isText() && texts_.substr(items_[i].textStart, items_[i].textLength).starts_with(prefix))
            return i;
    return npos;
}

std::string_view DataCursor::readTextView() {
    if (!data_->isText(position_))
        throw std::out_of_range("built-in data: number where a text belongs at item " + std::to_string(position_));
    return data_->text(position_++);
}

int32_t DataCursor::readNumber() {
    if (data_->isText(position_))
        throw std::out_of_range("built-in data: text where a number belongs at item " + std::to_string(position_));
    const int64_t number = data_->number(position_);
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("built-in data: number out of range at item " + std::to_string(position_));
    ++position_;
    return static_cast<int32_t>(number);
}

}  // namespace qlp
