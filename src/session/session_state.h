// State of one update session on the open company's tables; the main flow
// makes one when the company is open and hands it to the session's routines.
#pragma once

#include <array>
#include <string>

namespace qlp {

// The session screen's fields: 1 FICA, 2 federal, 3..lastSlot the table rows.
constexpr int kFicaField = 1;
constexpr int kFederalField = 2;
constexpr int kFirstSlotField = 3;

struct UpdateSession {
    int currentField = kFicaField;
    std::string ficaAnswer = "N";
    std::string federalAnswer = "N";
    int listRow = 1;
    int listTop = 1;
    std::array<std::string, 28> slotCode;  // 1..27
    std::array<bool, 28> slotChanged{};    // 1..27
    bool somethingSaved = false;
    // The key that ended the last field, as the session's shared keys act on it.
    int exitKey = 0;
};

}  // namespace qlp
