// The list picker: a framed list with a moving highlight and type-ahead
// search, drawn over the screen and removed when it returns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"

namespace qlp {

struct Ui;

// Where the box goes and how wide it is: Small 20 columns from column 29
// (SmallCodes the same, showing the first 8 characters of each item),
// Medium 26 from 26, Large 38 from 20, Full 50 from 13; Sized takes its
// width from the options and ends at column 79.
enum class PickerStyle { Full, Small, Large, SmallCodes, Sized, Medium };

struct PickerOptions {
    PickerStyle style = PickerStyle::Full;
    int width = 70;       // of a Sized box
    int selection = 1;    // the item highlighted first
    bool centre = false;  // items centred on the longest
    int wordColumn = 0;   // above 1: a search may also match a word from this character on
    ColourPair colours;
    std::string_view title;
    std::string_view footer;
    int row = 0;  // the box's top and left; 0: the style's place
    int col = 0;
};

struct PickResult {
    int item = 0;        // the item highlighted at the end (chosen on ENTER or F10)
    std::string text;    // its text; empty when the list was empty
    int exitKey = 0;     // 13 for ENTER or F10, 27 for ESC
    bool byF10 = false;  // chosen with F10
};

// Shows items 1..itemCount (item k is items[k - 1]) and lets the user pick
// one. The screen, the function keys 2..20, the F8 label and upperCaseKeys
// are as before when it returns.
PickResult pickFromList(Ui& p, const std::vector<std::string>& items, int itemCount, const PickerOptions& options);

}  // namespace qlp
