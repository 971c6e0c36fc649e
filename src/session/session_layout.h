// Where things are on the session screen: the shell draws the frame, the
// session the answers and the table rows inside it.
#pragma once

namespace qlp::session_layout {

constexpr int kFrameTopRow = 3;
constexpr int kAnswerRow = 4;  // the FICA and federal questions
constexpr int kFicaAnswerCol = 33;
constexpr int kFederalAnswerCol = 71;
constexpr int kListFrameRow = 5;    // the frame above the table rows
constexpr int kListBottomRow = 22;  // the frame below them
constexpr int kListRowOffset = 5;   // window row r of the list is screen row r + 5
constexpr int kSlotLetterCol = 3;   // A..Z of the 26-slot layout
constexpr int kSlotNumberCol = 2;   // 1..9 of the 9-slot layout
constexpr int kCodeCol = 6;
constexpr int kCodeWidth = 8;
constexpr int kNameCol = 16;
constexpr int kNameWidth = 63;

}  // namespace qlp::session_layout
