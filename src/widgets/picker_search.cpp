#include "widgets/picker_search.h"

#include <algorithm>
#include <cctype>

namespace qlp {

namespace {
// Each item keeps two sets of bits of how its words (and the item itself)
// begin: the first character, and the first two; a search text whose bits
// an item lacks cannot match it. A character's bit is its low six bits (one
// for each letter), a pair's a hash of the two.
uint64_t initialBit(char c) { return uint64_t{1} << (static_cast<unsigned char>(c) & 63); }
uint64_t pairBit(std::string_view text) {
    if (text.size() < 2) return 0;
    const uint32_t pair = static_cast<unsigned char>(text[0]) * 256u + static_cast<unsigned char>(text[1]);
    return uint64_t{1} << ((pair * 0x9E3779B1u) >> 26);
}
}  // namespace

PickerSearch::PickerSearch(const std::vector<std::string>& items, int itemCount, int wordColumn) {
    const size_t count = std::min(static_cast<size_t>(std::max(itemCount, 0)), items.size());
    // Upper case as the C library has it, looked up rather than asked for.
    char upper[256];
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(std::toupper(c));
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += items[i].size();
    texts_.resize(total);
    itemStarts_.reserve(count + 1);
    itemWords_.reserve(count + 1);
    initials_.reserve(count + 1);
    pairs_.reserve(count + 1);
    itemStarts_.push_back(0);
    itemWords_.push_back(0);
    initials_.push_back(0);
    pairs_.push_back(0);
    // A match of a blank and the search text from character wordColumn - 1
    // on: the blank at 0-based offset wordColumn - 2 or later.
    const size_t firstBlank = wordColumn > 1 ? static_cast<size_t>(wordColumn - 2) : std::string::npos;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string& item = items[i];
        const size_t start = at;
        for (unsigned char c : item) texts_[at++] = upper[c];
        const std::string_view text(texts_.data() + start, item.size());
        uint64_t initials = text.empty() ? 0 : initialBit(text[0]);
        uint64_t pairs = pairBit(text);
        for (size_t c = text.find(' ', firstBlank); c != std::string_view::npos; c = text.find(' ', c + 1)) {
            if (c + 1 >= text.size()) break;
            words_.push_back(static_cast<uint32_t>(start + c + 1));
            initials |= initialBit(text[c + 1]);
            pairs |= pairBit(text.substr(c + 1));
        }
        itemStarts_.push_back(static_cast<uint32_t>(at));
        itemWords_.push_back(static_cast<uint32_t>(words_.size()));
        initials_.push_back(initials);
        pairs_.push_back(pairs);
    }
}

bool PickerSearch::matches(int item, std::string_view text) const {
    const size_t k = static_cast<size_t>(item);
    if (item < 1 || k >= itemStarts_.size()) return false;
    if (text.empty()) return true;
    if ((initials_[k] & initialBit(text[0])) == 0 || (pairs_[k] & pairBit(text)) != pairBit(text)) return false;
    const std::string_view all = texts_;
    const size_t end = itemStarts_[k];
    if (all.substr(itemStarts_[k - 1], end - itemStarts_[k - 1]).starts_with(text)) return true;
    for (size_t w = itemWords_[k - 1]; w < itemWords_[k]; ++w)
        if (all[words_[w]] == text[0] && all.substr(words_[w], end - words_[w]).starts_with(text)) return true;
    return false;
}

int PickerSearch::find(std::string_view text, int from) const {
    const int count = static_cast<int>(itemStarts_.size()) - 1;
    for (int item = std::max(from, 1); item <= count; ++item)
        if (matches(item, text)) return item;
    return 0;
}

}  // namespace qlp
