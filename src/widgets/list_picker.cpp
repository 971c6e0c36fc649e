#include "widgets/list_picker.h"

#include <algorithm>
#include <cctype>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/picker_search.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

class Picker {
public:
    Picker(Ui& p, const std::vector<std::string>& items, int itemCount, const PickerOptions& options)
        : p_(p),
          items_(items),
          itemCount_(itemCount),
          selection_(options.selection),
          search_(items, itemCount, options.wordColumn) {}

    void setUp(const PickerOptions& options);
    PickResult run();
    void end();

private:
    void placeBox(const PickerOptions& options);
    void drawFrame(std::string_view title, std::string_view footer);
    void placeList();
    bool moveByKey(int key);
    void showSearchLine();
    void paintItem(int item, const ColourPair& colours);
    void showScrollMarks();
    void search(int key);
    const std::string& itemText(int item) const { return items_[static_cast<size_t>(item - 1)]; }
    void clearSearch() { searchText_.clear(); }

    Ui& p_;
    const std::vector<std::string>& items_;
    int itemCount_;
    int selection_;
    PickerSearch search_;

    PickerStyle style_ = PickerStyle::Full;
    ColourPair list_;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, width_ = 0;
    int visibleRows_ = 10;
    bool hasFooter_ = false;
    int topItem_ = 1;
    int paintedTop_ = -1;
    std::string searchText_;
    int searchStart_ = 1;
    bool searchShown_ = false;
    int itemColumn_ = 0;
    int itemWidth_ = 0;

    FunctionKeySet savedKeys_;
    bool savedUpperCase_ = false;
};

void Picker::setUp(const PickerOptions& options) {
    style_ = options.style;
    list_ = options.colours;

    FunctionKeySet& keys = p_.keyboard.fkeys;
    savedKeys_ = keys;
    for (size_t key = 2; key <= 20; ++key) keys.enabled[key] = false;
    keys.enabled[10] = true;
    keys.labels[8] = "Next";
    savedUpperCase_ = p_.keyboard.upperCaseKeys;
    p_.keyboard.upperCaseKeys = false;
    pushWindow(p_.console);
    drawFunctionKeyLine(p_.keyboard);
    placeBox(options);
    drawFrame(options.title, options.footer);

    itemColumn_ = left_ + 2;
    itemWidth_ = width_;
    if (options.centre) {
        size_t longest = 0;
        for (int item = 1; item <= itemCount_; ++item) longest = std::max(longest, itemText(item).size());
        // An item wider than the box is cut at its inner edge rather than
        // drawn over the frame.
        itemWidth_ = std::min(static_cast<int>(longest), width_);
        itemColumn_ = roundHalfEven(left_ + 2 + (width_ - itemWidth_) / 2.0);
    }

    selection_ = std::clamp(selection_, 1, itemCount_);
    placeList();
}

void Picker::placeBox(const PickerOptions& options) {
    switch (options.style) {
    case PickerStyle::Sized:
        left_ = 79 - (5 + options.width);
        width_ = 2 + options.width;
        break;
    case PickerStyle::Small:
    case PickerStyle::SmallCodes:
        left_ = 29;
        width_ = 20;
        break;
    case PickerStyle::Medium:
        left_ = 26;
        width_ = 26;
        break;
    case PickerStyle::Large:
        left_ = 20;
        width_ = 38;
        break;
    case PickerStyle::Full:
        left_ = 13;
        width_ = 50;
        break;
    }
    top_ = 5;
    if (options.row > 0 && options.col > 0) {
        top_ = options.row;
        left_ = options.col;
    }
    right_ = left_ + width_ + 3;
    bottom_ = top_ + 15;
    if (bottom_ > 23) {
        bottom_ = 22;
        visibleRows_ = bottom_ - top_ - 5;
    }
    // A box placed too low for even one row still shows one.
    visibleRows_ = std::max(visibleRows_, 1);
    if (itemCount_ < visibleRows_) {
        bottom_ -= visibleRows_ - itemCount_;
        visibleRows_ = itemCount_;
    }
    hasFooter_ = !options.footer.empty();
    if (!hasFooter_) {
        ++top_;
        --bottom_;
    }
}

void Picker::drawFrame(std::string_view title, std::string_view footer) {
    colour(p_.console, 0, 0);
    drawBox(p_.console, left_ - 2, right_ - 2, top_ + 1, bottom_ + 1);
    colour(p_.console, list_);
    drawBox(p_.console, left_, right_, top_, bottom_);
    printAt(p_.console, top_ + 1, roundHalfEven(left_ + 2 + (width_ - static_cast<double>(title.size())) / 2.0), title);
    if (hasFooter_)
        printAt(p_.console, bottom_ - 1, roundHalfEven(left_ + 2 + (width_ - static_cast<double>(footer.size())) / 2.0),
                footer);
}

void Picker::placeList() {
    if (selection_ <= visibleRows_) {
        topItem_ = 1;
    } else if (selection_ > itemCount_ - visibleRows_) {
        topItem_ = itemCount_ - visibleRows_ + 1;
    } else {
        topItem_ = selection_;
    }
}

void Picker::showSearchLine() {
    colour(p_.console, list_);
    if (!searchText_.empty()) {
        printAt(p_.console, bottom_, left_ + 2,
                "\xAE" + std::string(static_cast<size_t>(right_ - left_ - 5), ' ') + "\xAF");
        printAt(p_.console, bottom_, left_ + 3, " SEARCH: " + searchText_ + "_");
        searchShown_ = true;
        enableFkey(p_.keyboard, FunctionKey::F8, true);
    } else {
        if (searchShown_)
            printAt(p_.console, bottom_, left_ + 2, std::string(static_cast<size_t>(right_ - left_ - 3), '\xCD'));
        searchShown_ = false;
        searchStart_ = 1;
        enableFkey(p_.keyboard, FunctionKey::F8, false);
    }
}

void Picker::paintItem(int item, const ColourPair& colours) {
    const int screenRow = top_ + 2 + (item - topItem_ + 1);
    std::string text;
    if (style_ == PickerStyle::SmallCodes) {
        text = padOrCut(itemText(item).substr(0, 8), 8) +
               std::string(static_cast<size_t>(std::max(itemWidth_ - 7, 0)), ' ');
    } else {
        text = padOrCut(itemText(item), static_cast<size_t>(itemWidth_) + 1);
    }
    colour(p_.console, colours);
    printAt(p_.console, screenRow, itemColumn_, text);
}

void Picker::showScrollMarks() {
    colour(p_.console, list_);
    printAt(p_.console, top_ + 3, left_ + 1, topItem_ > 1 ? "\x18" : " ");
    const int lastRow = hasFooter_ ? bottom_ - 3 : bottom_ - 1;
    printAt(p_.console, lastRow, left_ + 1, itemCount_ - visibleRows_ >= topItem_ ? "\x19" : " ");
}

void Picker::search(int key) {
    bool added = false;
    const int previousStart = searchStart_;
    if (key == keys::kF8) {
        ++searchStart_;
    } else if (static_cast<int>(searchText_.size()) < right_ - left_ - 14) {
        searchText_ += static_cast<char>(std::toupper(key));
        added = true;
    }
    if (const int item = search_.find(searchText_, searchStart_); item > 0) {
        selection_ = item;
        searchStart_ = item;
        placeList();
        return;
    }
    if (added) searchText_.pop_back();
    // A further letter searches again from the current match.
    searchStart_ = previousStart;
    refusalBeep(p_.keyboard);
}

// Moves the highlight for a movement key; false for any other key.
bool Picker::moveByKey(int key) {
    switch (key) {
    case keys::kHome:
        selection_ = 1;
        topItem_ = 1;
        break;
    case keys::kEnd:
        selection_ = itemCount_;
        topItem_ = std::max(itemCount_ - visibleRows_ + 1, 1);
        break;
    case keys::kUp:
    case keys::kLeft:
    case keys::kShiftTab:
    case keys::kBackspace:
        if (selection_ > 1) {
            --selection_;
            if (selection_ < topItem_) topItem_ = selection_;
        }
        break;
    case keys::kDown:
    case keys::kRight:
    case keys::kTab:
        if (selection_ < itemCount_) {
            ++selection_;
            if (selection_ > topItem_ + visibleRows_ - 1) ++topItem_;
        }
        break;
    case keys::kPgUp:
        selection_ = std::max(selection_ - visibleRows_, 1);
        topItem_ = std::max(topItem_ - visibleRows_, 1);
        break;
    case keys::kPgDn:
        selection_ = std::min(selection_ + visibleRows_, itemCount_);
        topItem_ = std::max(std::min(topItem_ + visibleRows_, itemCount_ - visibleRows_ + 1), 1);
        break;
    default: return false;
    }
    clearSearch();
    return true;
}

PickResult Picker::run() {
    for (;;) {
        showSearchLine();
        drawFunctionKeyLine(p_.keyboard);
        if (topItem_ != paintedTop_) {
            for (int i = 0; i < visibleRows_ && topItem_ + i <= itemCount_; ++i) paintItem(topItem_ + i, list_);
            paintedTop_ = topItem_;
        }
        paintItem(selection_, ColourPair{list_.bg, list_.fg});
        locate(p_.console, top_ + 2 + (selection_ - topItem_ + 1), itemColumn_);
        showCursor(p_.console, false);
        showScrollMarks();

        const int key = readKey(p_.keyboard);
        paintItem(selection_, list_);

        if (key == keys::kEnter || key == keys::kEsc || key == keys::kF10) {
            // F10 chooses as ENTER does; the result says which it was.
            return PickResult{.item = selection_,
                              .text = itemText(selection_),
                              .exitKey = key == keys::kF10 ? keys::kEnter : key,
                              .byF10 = key == keys::kF10};
        }
        if (key == keys::kF1) {
            showHelp(p_, "GENERAL", "POPMENU");
        } else if (key == keys::kBackspace && !searchText_.empty()) {
            searchText_.pop_back();
        } else if (!moveByKey(key)) {
            if (key == keys::kF8 || (key >= 32 && key <= 122)) {
                search(key);
            } else {
                refusalBeep(p_.keyboard);
            }
        }
    }
}

void Picker::end() {
    popWindow(p_.console);
    applyCurrentColours(p_.console);
    FunctionKeySet& keys = p_.keyboard.fkeys;
    for (size_t key = 2; key <= 20; ++key) keys.enabled[key] = savedKeys_.enabled[key];
    keys.labels[8] = savedKeys_.labels[8];
    p_.keyboard.upperCaseKeys = savedUpperCase_;
}

}  // namespace

PickResult pickFromList(Ui& p, const std::vector<std::string>& items, int itemCount, const PickerOptions& options) {
    itemCount = std::min(itemCount, static_cast<int>(items.size()));
    if (itemCount <= 0) {
        messageBox(p, "There are no items to display.", "", kNoticeMode);
        return PickResult{.item = options.selection, .text = {}, .exitKey = keys::kEsc, .byF10 = false};
    }
    Picker picker(p, items, itemCount, options);
    picker.setUp(options);
    PickResult result = picker.run();
    picker.end();
    return result;
}

}  // namespace qlp
