// The field editor: editField edits one field in place on the screen,
// showField paints a value in a field's format and editChoice edits a
// one-key choice (field_display). The texts of numbers (numericValue,
// pictureText) are base's, as is formatAmount (base/amount_format).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/picture_text.h"

#include "base/amount_format.h"

namespace qlp {

struct Ui;

// Field types, numbered as the form definitions of the built-in data give
// them. AmountByMask + D (21..28) is an amount with D decimals, whatever
// the mask says.
enum class FieldType : int {
    Hidden = 0,
    Text = 1,
    Amount = 2,
    Date = 3,
    WholeNumber = 4,
    Telephone = 5,
    Identity = 6,
    Code = 7,
    CodeShifted = 8,
    TextAsTyped = 18,
    TextSpaceQuits = 19,
    AmountByMask = 20,
};

// Where a field is and how it is edited.
struct FieldSpec {
    int row = 0;
    int col = 0;
    FieldType type = FieldType::Text;
    int width = 0;
    int maxLength = 0;
    std::string_view mask;
    bool displayOnly = false;  // paint the value in the normal colours and return at once
};

struct FieldResult {
    std::string text;   // the value as edited (a date as YYMMDD, a signed amount with "-")
    double amount = 0;  // its numeric value, in units of the mask's last decimal
    int exitKey = 0;    // the key that ended the edit; 0 for a display-only field
    // The field as edited: a code field of a six-digit installation is
    // edited as four characters.
    int width = 0;
    int maxLength = 0;
};

// Edits the field and returns the outcome; a display-only field returns no
// text and exit key 0. Sets p.keyboard.upperCaseKeys by the type and leaves
// it so.
FieldResult editField(Ui& p, const FieldSpec& field, std::string_view value);

// Prints value in the format of the field's type at the cursor, in the
// colours in force, in field.width columns. scale is 10^D for amounts (the
// value is a count of 1/scale units), 1.0 otherwise; sign is +1 or -1.
void showField(Ui& p, const FieldSpec& field, std::string_view value, double scale, int sign);

// Edits a one-key choice: keys holds the allowed characters, texts[i] the
// text shown for the i-th of them (1-based); texts[0] is overwritten with
// blanks. Returns the chosen character as text, and the exit key.
FieldResult editChoice(Ui& p, int row, int col, std::string_view keys, std::vector<std::string>& texts,
                       std::string_view value);

// True for the amount types (an amount, or a number shown by a mask).
bool isAmountType(FieldType type);

}  // namespace qlp
