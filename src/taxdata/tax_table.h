// The tax table model: one withholding table, its brackets, and the set of
// 26 slots plus the FICA block that a company's PRTAX.DAT holds.
// Money is a signed count of cents; percentages carry 5 implied decimals
// (3 in legacy tables); nothing here is floating point.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlp {

constexpr int32_t kNoUpperBound = 99999999;  // notOver of the last bracket
constexpr int kMaxBrackets = 50;
constexpr int kSlotCount = 26;
constexpr int kLegacyBrackets = 9;

struct TaxBracket {
    int32_t notOver = 0;
    int32_t baseAmount = 0;
    int32_t percent = 0;
    bool operator==(const TaxBracket&) const = default;
};

struct TaxTable {
    std::string name;       // trimmed in memory; "" for an empty slot
    std::string wageBasis;  // one character code, see wageBasisText; "" for a blank byte
    int32_t basisPercent = 0;
    std::string amountType = "0";  // "1" = percent, anything else dollars
    int32_t limit = 0;
    int32_t standardDeduction = 0;
    int32_t exemption = 0;
    int32_t credit = 0;
    std::array<TaxBracket, kMaxBrackets + 1> brackets{};  // 1..50; 0 unused
    std::string note;                                     // reserved bytes, carried unchanged
    bool operator==(const TaxTable&) const = default;
};

enum class TaxFileVersion { V26, V25 };

struct TaxTableSet {
    TaxFileVersion version = TaxFileVersion::V26;
    int32_t headerNumber1 = 0;
    std::string headerText1;
    std::string headerText2;
    int32_t ficaRate1 = 0;
    int32_t ficaRate2 = 0;
    int32_t ficaLimit = 0;
    int32_t headerNumber2 = 0;
    int32_t ficaExtraLimit = 0;
    int32_t headerNumber3 = 0;
    int16_t tableCount = 0;
    int32_t socialSecurityRate1 = 0;
    int32_t socialSecurityRate2 = 0;
    int32_t socialSecurityLimit = 0;
    int32_t medicareRate1 = 0;
    int32_t medicareRate2 = 0;
    int32_t medicareLimit = 0;
    std::string headerNote;
    std::array<TaxTable, kSlotCount + 1> slots{};  // 1..26; 0 unused
    bool operator==(const TaxTableSet&) const = default;
};

// Empties a slot; its note is left as it is.
void clearSlot(TaxTableSet& set, int slot);
void clearTable(TaxTable& table);

// The catalogue key of a table: the first four characters of the trimmed name.
std::string tableCodeOf(std::string_view name);
// The whole code a table's name begins with: the text before its first ":",
// blanks and tabs around it left out ("WI040681" of "WI040681: WISCONSIN
// ..."); a name without ":" is all code. A part of name.
std::string_view fullTableCode(std::string_view name);

// Report text of a wage basis code ("GROSS", "NET OF FEDERAL", ...).
std::string_view wageBasisText(std::string_view code);

// 5-decimal percentage to the 3-decimal legacy scale, rounded half up.
int32_t rescalePercent(int32_t fiveDecimals);

// Number of brackets in force: up to and including the first whose notOver is
// 99999999, at most 50.
int bracketsInForce(const TaxTable& table);

}  // namespace qlp
