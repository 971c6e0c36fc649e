// State of the update session on the open company's tables.
#pragma once

#include <array>
#include <string>

namespace qlp {

struct SessionState {
    int currentField = 1;  // 1 FICA, 2 federal, 3..lastSlot the table rows
    std::string ficaAnswer = "N";
    std::string federalAnswer = "N";
    int listRow = 1;
    int listTop = 1;
    std::array<std::string, 28> slotCode;  // 1..27
    std::array<bool, 28> slotChanged{};    // 1..27
    bool somethingSaved = false;
    int tableListSelection = 1;
};

}  // namespace qlp
