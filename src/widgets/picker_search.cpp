#include "widgets/picker_search.h"

#include <algorithm>
#include <cctype>

namespace qlp {

PickerSearch::PickerSearch(const std::vector<std::string>& items, int itemCount, int wordColumn) {
    const size_t count = std::min(static_cast<size_t>(std::max(itemCount, 0)), items.size());
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += items[i].size();
    texts_.reserve(total);
    itemStarts_.reserve(count + 1);
    itemWords_.reserve(count + 1);
    itemStarts_.push_back(0);
    itemWords_.push_back(0);
    // A match of a blank and the search text from character wordColumn - 1
    // on: the blank at 0-based offset wordColumn - 2 or later.
    const size_t firstBlank = wordColumn > 1 ? static_cast<size_t>(wordColumn - 2) : std::string::npos;
    for (size_t i = 0; i < count; ++i) {
        const std::string& item = items[i];
        const size_t start = texts_.size();
        for (size_t c = 0; c < item.size(); ++c) {
            texts_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(item[c]))));
            if (item[c] == ' ' && c >= firstBlank && firstBlank != std::string::npos)
                words_.push_back(static_cast<uint32_t>(start + c + 1));
        }
        itemStarts_.push_back(static_cast<uint32_t>(texts_.size()));
        itemWords_.push_back(static_cast<uint32_t>(words_.size()));
    }
}

bool PickerSearch::matches(int item, std::string_view text) const {
    const size_t k = static_cast<size_t>(item);
    if (item < 1 || k >= itemStarts_.size()) return false;
    const std::string_view all = texts_;
    const size_t end = itemStarts_[k];
    if (all.substr(itemStarts_[k - 1], end - itemStarts_[k - 1]).starts_with(text)) return true;
    for (size_t w = itemWords_[k - 1]; w < itemWords_[k]; ++w)
        if (all.substr(words_[w], end - words_[w]).starts_with(text)) return true;
    return false;
}

int PickerSearch::find(std::string_view text, int from) const {
    const int count = static_cast<int>(itemStarts_.size()) - 1;
    for (int item = std::max(from, 1); item <= count; ++item)
        if (matches(item, text)) return item;
    return 0;
}

}  // namespace qlp
