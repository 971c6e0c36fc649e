#include "widgets/field_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "widgets/help.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

bool isDigit(int key) { return key >= '0' && key <= '9'; }

// One run of editField: the working state of the field.
class FieldEdit {
public:
    FieldEdit(Ui& p, const FieldSpec& field, std::string_view value)
        : p_(p),
          row_(field.row),
          col_(field.col),
          type_(field.type),
          width_(field.width),
          maxLength_(field.maxLength),
          mask_(field.mask),
          value_(value),
          displayOnly_(field.displayOnly) {}

    FieldResult run();

private:
    void prepare();
    void restart();
    void keyLoop();
    FieldResult finish();
    void filterKey(int& key);
    struct EditLine {
        std::string text;
        size_t position = 0;
        bool insertMode = false;
    };
    void endEditMode(const std::string& text);
    void editModeKey(EditLine& line, int key);
    void typeInEditMode(EditLine& line, char ch);
    void placeCursor();
    void paint(const ColourPair& colours);
    void backspaceStep();
    void insertCharacter(int key);
    int editMode();
    ColourPair reversed() const { return ColourPair{p_.console.currentColours.bg, p_.console.currentColours.fg}; }
    int maxLength() const { return std::max(maxLength_, 0); }

    Ui& p_;
    int row_;
    int col_;
    FieldType type_;
    int width_;
    int maxLength_;
    std::string mask_;
    std::string value_;

    bool displayOnly_;
    bool spaceQuits_ = false;
    int decimals_ = 0;  // D: digits after the mask's point
    double scale_ = 1;
    bool negativesAllowed_ = false;
    int entrySign_ = 1;
    std::string entryValue_;

    std::string buffer_;
    int count_ = 0;
    bool touched_ = false;
    int decimalState_ = -1;
    int sign_ = 1;
    std::string placeholder_;
    int exitKey_ = 0;
};

FieldResult FieldEdit::run() {
    prepare();
    restart();
    if (!displayOnly_) keyLoop();
    return finish();
}

void FieldEdit::prepare() {
    p_.keyboard.upperCaseKeys = true;
    if (type_ == FieldType::TextSpaceQuits) {
        spaceQuits_ = true;
        type_ = FieldType::TextAsTyped;
    }
    if (type_ == FieldType::TextAsTyped) {
        p_.keyboard.upperCaseKeys = false;
        type_ = FieldType::Text;
    }
    if (type_ == FieldType::Hidden) p_.keyboard.upperCaseKeys = false;

    // Types 21..28 force the point into a mask that has none, leaving
    // (type - 20) digit positions to its right.
    const int byMask = static_cast<int>(type_) - static_cast<int>(FieldType::AmountByMask);
    if (byMask > 0 && byMask <= 8 && mask_.find('.') == std::string::npos) {
        const int wanted = byMask;
        int seen = 0;
        for (size_t i = mask_.size(); i-- > 0;) {
            if (mask_[i] != '#') continue;
            if (++seen > wanted) {
                mask_[i] = '.';
                break;
            }
        }
    }

    const size_t point = mask_.find('.');
    decimals_ = point == std::string::npos
                    ? 0
                    : static_cast<int>(std::count(mask_.begin() + static_cast<long>(point), mask_.end(), '#'));
    scale_ = std::pow(10.0, decimals_);
    negativesAllowed_ = mask_.find('-') != std::string::npos;

    entrySign_ = 1;
    entryValue_ = value_;
    if (negativesAllowed_ && numericValue(value_) < 0) {
        entrySign_ = -1;
        entryValue_ = value_.substr(1);
    }
    if (type_ == FieldType::Date) {
        entryValue_ = mid(entryValue_, 3, 2) + mid(entryValue_, 5, 2) + mid(entryValue_, 1, 2);
        if (numericValue(entryValue_) == 0) entryValue_.clear();
    }
    if (type_ == FieldType::Code || type_ == FieldType::CodeShifted) {
        if (numericValue(entryValue_) == 0) entryValue_.clear();
        if (p_.settings.codeFieldDigits == 6) {
            width_ = 4;
            maxLength_ = 4;
            if (entryValue_.size() > 4) entryValue_.resize(4);
            // The shifted code field keeps its first column free; the
            // caller's column is never changed.
            if (type_ == FieldType::CodeShifted) ++col_;
        }
    }
}

void FieldEdit::restart() {
    count_ = 0;
    touched_ = false;
    decimalState_ = -1;
    sign_ = entrySign_;
    placeholder_.clear();
    buffer_ = entryValue_;
    if (type_ == FieldType::Text && !mask_.empty() && trimBlanks(value_).empty()) {
        placeholder_.assign(static_cast<size_t>(maxLength()), mask_[0]);
        buffer_ = placeholder_;
    }
    if (!displayOnly_) paint(reversed());
}

void FieldEdit::paint(const ColourPair& colours) {
    colour(p_.console, colours);
    locate(p_.console, row_, col_);
    showField(p_, FieldSpec{.type = type_, .width = width_, .mask = mask_}, buffer_, scale_, sign_);
    showCursor(p_.console, false);
}

void FieldEdit::placeCursor() {
    int column = col_ + count_;
    bool visible = false;
    if (type_ == FieldType::Text) {
        visible = true;
    } else if (type_ == FieldType::Date) {
        column += count_ < 2 ? 0 : (count_ < 4 ? 1 : 2);
        visible = true;
    } else if (type_ == FieldType::Code || type_ == FieldType::CodeShifted) {
        column += count_ > 3 ? 1 : 0;
        visible = true;
    }
    locate(p_.console, row_, column);
    showCursor(p_.console, visible);
}

void FieldEdit::keyLoop() {
    for (;;) {
        placeCursor();
        int key = readKey(p_.keyboard);
        if (key == keys::kEsc) {
            if (touched_) {
                restart();
                continue;
            }
            exitKey_ = key;
            return;
        }
        if (key == keys::kSpace && spaceQuits_ && !touched_) {
            exitKey_ = key;
            return;
        }
        if (key == keys::kF2) {
            key = editMode();
            if (key == keys::kEsc) {
                restart();
                continue;
            }
            touched_ = true;
            decimalState_ = -1;
        }
        if (key == keys::kBackspace && (count_ > 0 || touched_)) {
            backspaceStep();
            key = 0;
        } else if (key < 32 || key > 128) {
            exitKey_ = key;
            return;
        }

        filterKey(key);

        // The first keystroke replaces the old value.
        if (!touched_) {
            buffer_.clear();
            count_ = 0;
            touched_ = true;
        }

        if (key == '-' && (isAmountType(type_) || type_ == FieldType::WholeNumber)) {
            if (negativesAllowed_) sign_ = -sign_;
            key = 0;
        }
        if (key >= 1 && key <= 127) insertCharacter(key);

        paint(reversed());
        if (isAmountType(type_) && sign_ == -1 && numericValue(buffer_) == 0) {
            // A typed minus shows before any digit.
            const size_t minus = mask_.find('-');
            if (minus != std::string::npos) {
                colour(p_.console, reversed());
                printAt(p_.console, row_, col_ + static_cast<int>(minus), "-");
            }
        }
    }
}

// The key filter by type: a refused key goes on as no key (0); the point
// of an amount fills in the decimals.
void FieldEdit::filterKey(int& key) {
    if (isAmountType(type_)) {
        if (key == '.') {
            if (decimalState_ == -1) {
                decimalState_ = 0;
                if (count_ == 0) {
                    buffer_ = "0";
                    count_ = 1;
                    touched_ = true;
                }
                if (count_ + decimals_ <= maxLength()) {
                    buffer_.append(static_cast<size_t>(decimals_), '0');
                    count_ += decimals_;
                } else {
                    refusalBeep(p_.keyboard);
                    decimalState_ = -1;
                }
            } else {
                refusalBeep(p_.keyboard);
            }
        }
        if (key != '-' && !isDigit(key)) key = 0;
    } else if (type_ >= FieldType::Date && type_ <= FieldType::CodeShifted) {
        if (!isDigit(key) && !(type_ == FieldType::WholeNumber && key == '-')) key = 0;
    }
}

void FieldEdit::insertCharacter(int key) {
    // Two reasons to refuse, kept apart: the field is full, or all decimals are typed.
    if (decimalState_ == -1 && count_ >= maxLength()) {  // NOLINT(bugprone-branch-clone)
        refusalBeep(p_.keyboard);
    } else if (decimalState_ == decimals_) {
        refusalBeep(p_.keyboard);
    } else if (decimalState_ >= 0) {
        ++decimalState_;
        const int position = count_ - decimals_ + decimalState_ - 1;
        if (position >= 0 && position < static_cast<int>(buffer_.size()))
            buffer_[static_cast<size_t>(position)] = static_cast<char>(key);
    } else {
        buffer_ += static_cast<char>(key);
        ++count_;
    }
}

void FieldEdit::backspaceStep() {
    if (decimalState_ > 0) {
        const int position = count_ - decimals_ + decimalState_ - 1;
        if (position >= 0 && position < static_cast<int>(buffer_.size())) buffer_[static_cast<size_t>(position)] = '0';
        --decimalState_;
    } else if (decimalState_ == 0) {
        count_ = std::max(count_ - decimals_, 0);
        buffer_.resize(static_cast<size_t>(count_));
        decimalState_ = -1;
    } else if (count_ > 0) {
        buffer_.pop_back();
        --count_;
    } else {
        refusalBeep(p_.keyboard);
    }
}

int FieldEdit::editMode() {
    const ColourPair prompt = p_.settings.colours.promptColours;
    const size_t limit = static_cast<size_t>(maxLength());
    EditLine line{.text = (sign_ == -1 ? "-" : "") + buffer_, .position = 0, .insertMode = false};
    line.position = trimBlanks(line.text).size();

    colour(p_.console, p_.console.currentColours);
    locate(p_.console, row_, col_);
    printChars(p_.console, width_, ' ');
    colour(p_.console, prompt);
    printAt(p_.console, kStatusRow, 13, "EDIT");

    for (;;) {
        colour(p_.console, reversed());
        printAt(p_.console, row_, col_, padOrCut(line.text, limit));
        locate(p_.console, row_, col_ + static_cast<int>(line.position));
        showCursor(p_.console, true);
        const int key = readKey(p_.keyboard);

        const bool ending = key == keys::kEnter || key == keys::kEsc || key == keys::kTab || key == keys::kShiftTab ||
                            key == keys::kUp || key == keys::kDown || (key >= keys::kF2 && key <= keys::kF10) ||
                            (key >= keys::kShiftF1 && key <= keys::kShiftF10);
        if (ending) {
            endEditMode(line.text);
            return key == keys::kF2 ? 128 : key;
        }
        editModeKey(line, key);
    }
}

// The edited text goes back into the buffer, the sign taken out of it
// where the field allows negatives.
void FieldEdit::endEditMode(const std::string& text) {
    const size_t limit = static_cast<size_t>(maxLength());
    if (negativesAllowed_) {
        const double amount = numericValue(text);
        sign_ = amount < 0 ? -1 : 1;
        buffer_ = plainDecimalText(std::fabs(amount));
    } else {
        buffer_ = text;
    }
    if (buffer_.size() > limit) buffer_.resize(limit);
    count_ = static_cast<int>(buffer_.size());
    colour(p_.console, p_.settings.colours.promptColours);
    printAt(p_.console, kStatusRow, 13, "    ");
    showCursor(p_.console, false);
}

void FieldEdit::editModeKey(EditLine& line, int key) {
    const size_t limit = static_cast<size_t>(maxLength());
    std::string& text = line.text;
    size_t& position = line.position;
    switch (key) {
    case keys::kF1: showHelp(p_, "GENERAL", "EDIT MODE"); break;
    case keys::kHome: position = 0; break;
    case keys::kEnd: position = text.size(); break;
    case keys::kLeft:
        if (position > 0) {
            --position;
        } else {
            refusalBeep(p_.keyboard);
        }
        break;
    case keys::kRight:
        if (position + 1 < limit) {
            ++position;
        } else {
            refusalBeep(p_.keyboard);
        }
        break;
    case keys::kIns:
        line.insertMode = !line.insertMode;
        colour(p_.console, p_.settings.colours.promptColours);
        printAt(p_.console, kStatusRow, 13, line.insertMode ? "INS " : "EDIT");
        break;
    case keys::kDel:
        if (position < text.size()) text.erase(position, 1);
        break;
    case keys::kBackspace:
        if (position > text.size()) {
            --position;
        } else if (position == 0) {
            refusalBeep(p_.keyboard);
        } else {
            text.erase(position - 1, 1);
            --position;
        }
        break;
    default:
        if (key >= 32 && key <= 127) {
            typeInEditMode(line, static_cast<char>(key));
        } else {
            refusalBeep(p_.keyboard);
        }
        break;
    }
}

void FieldEdit::typeInEditMode(EditLine& line, char ch) {
    const size_t limit = static_cast<size_t>(maxLength());
    std::string& text = line.text;
    size_t& position = line.position;
    const bool numeric = isAmountType(type_) || type_ == FieldType::WholeNumber;
    if (numeric && ch == '-') {
        if (!negativesAllowed_) return;
        sign_ = -sign_;
    }
    if (position > text.size()) text.resize(position, ' ');
    if (line.insertMode) {
        text.insert(position, 1, ch);
        if (text.size() > limit) text.resize(limit);
    } else if (position < limit) {
        if (position < text.size()) {
            text[position] = ch;
        } else {
            text += ch;
        }
    }
    if (position < limit) {
        ++position;
    } else {
        refusalBeep(p_.keyboard);
    }
}

FieldResult FieldEdit::finish() {
    if (exitKey_ == keys::kEsc) buffer_ = entryValue_;
    if (type_ == FieldType::Telephone && count_ < 10 && touched_) buffer_ = padLeft(buffer_, 10);
    if (type_ == FieldType::Text) buffer_ = padOrCut(buffer_, static_cast<size_t>(width_));
    if ((type_ == FieldType::Code || type_ == FieldType::CodeShifted) && buffer_.size() == 4) buffer_ += "00";
    if (type_ == FieldType::Date && count_ == 4 && p_.settings.workingDate > 0) {
        const int year = (p_.settings.workingDate / 10000) % 100;
        buffer_ += static_cast<char>('0' + year / 10);
        buffer_ += static_cast<char>('0' + year % 10);
    }
    paint(p_.console.currentColours);
    applyCurrentColours(p_.console);
    FieldResult result{.text = {}, .amount = 0, .exitKey = 0, .width = width_, .maxLength = maxLength_};
    if (displayOnly_) return result;

    if (type_ == FieldType::Date) buffer_ = mid(buffer_, 5, 2) + mid(buffer_, 1, 2) + mid(buffer_, 3, 2);
    const double amount = sign_ * numericValue(buffer_);
    result.amount = amount == 0 ? 0.0 : amount;
    if (sign_ == -1) buffer_ = "-" + buffer_;
    result.text = !placeholder_.empty() && buffer_ == placeholder_ ? value_ : buffer_;
    result.exitKey = exitKey_;
    return result;
}

}  // namespace

bool isAmountType(FieldType type) {
    const int code = static_cast<int>(type);
    return type == FieldType::Amount || (code >= static_cast<int>(FieldType::AmountByMask) && code <= 28);
}

FieldResult editField(Ui& p, const FieldSpec& field, std::string_view value) {
    FieldEdit edit(p, field, value);
    return edit.run();
}

}  // namespace qlp
