// The field editor: editField edits one field in place on the screen,
// showField paints a value in a field's format, editChoice edits a one-key
// choice, and formatAmount turns a scaled amount into report text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/amount_format.h"

namespace qlp {

struct Program;

// Field types as the screens and the form definitions pass them.
namespace field_types {
constexpr int kHidden = 0;
constexpr int kText = 1;
constexpr int kTextAsTyped = 18;
constexpr int kTextSpaceQuits = 19;
constexpr int kAmount = 2;
constexpr int kAmountByMask = 20;  // 21..28: amount with (type - 20) decimals
constexpr int kDate = 3;
constexpr int kWholeNumber = 4;
constexpr int kTelephone = 5;
constexpr int kIdentity = 6;
constexpr int kCode = 7;
constexpr int kCodeShifted = 8;
}  // namespace field_types

// Edits the field at (row, col) and leaves the outcome in p.fieldResult,
// p.fieldAmount and p.lastExitKey. A negative width paints the value in the
// normal colours and returns at once (results untouched); width is made
// positive. Types 7 and 8 set width and maxLength to 4 when
// codeFieldDigits is 6. Sets p.keyboard.upperCaseKeys by the type and
// leaves it so.
void editField(Program& p, int row, int col, int type, int& width, int& maxLength, std::string_view mask, std::string_view value);

// Prints value in the format of type at the cursor, in the colours in force.
// scale is 10^D for amounts (the value is a count of 1/scale units), 1.0
// otherwise; sign is +1 or -1.
void showField(Program& p, std::string_view value, int width, int type, std::string_view mask, double scale, int sign);

// Edits a one-key choice: keys holds the allowed characters, texts[i] the
// text shown for the i-th of them (1-based); texts[0] is overwritten with
// blanks. Results in p.fieldResult (the chosen character) and p.lastExitKey.
void editChoice(Program& p, int row, int col, std::string_view keys, std::vector<std::string>& texts, std::string_view value);

// The numeric value of a text as the field editor reads it: blanks are
// ignored, then an optional sign, digits and one point; anything else ends
// the number.
double numericValue(std::string_view text);

}  // namespace qlp
