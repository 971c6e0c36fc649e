// The list picker's type-ahead search. The items are upper-cased once, when
// the list opens, with the places where their words start and how those
// begin; a search key then passes over the items that cannot match and
// compares the search text at word starts only, copying nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlp {

class PickerSearch {
public:
    // Items 1..itemCount are items[0..itemCount - 1]. With wordColumn above
    // 1 a match may also start at a word that follows a blank at or after
    // the item's character wordColumn - 1.
    PickerSearch(const std::vector<std::string>& items, int itemCount, int wordColumn);

    // The first item from `from` on that matches text (in upper case), or 0.
    int find(std::string_view text, int from) const;
    // The item's text, upper-cased, begins with text or has a word that does.
    bool matches(int item, std::string_view text) const;

private:
    std::string texts_;                 // the upper-cased items, one after the other
    std::vector<uint32_t> itemStarts_;  // item k is texts_[itemStarts_[k - 1], itemStarts_[k])
    std::vector<uint32_t> words_;       // word starts (offsets in texts_), item by item
    std::vector<uint32_t> itemWords_;   // item k's words are words_[itemWords_[k - 1], itemWords_[k])
    std::vector<uint64_t> initials_;    // item k: bits of the first characters of it and its words
    std::vector<uint64_t> pairs_;       // the same for their first two characters
};

}  // namespace qlp
