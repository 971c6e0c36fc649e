// The message box (every notice and question) and the title line on row 1.
#pragma once

#include <string_view>

namespace qlp {

struct Ui;

// A notice (error colours, "Press ESC") or a question (question colours,
// F10 allowed, "Press ENTER to continue, ESC to cancel"); a question can also
// go without its hint line.
enum class BoxKind { Notice, Question, QuestionWithoutHint };
constexpr BoxKind kNoticeMode = BoxKind::Notice;
constexpr BoxKind kQuestionMode = BoxKind::Question;

void showTitleLine(Ui& p);
// Shows the box and waits; returns the closing key (space, Enter, F10, Esc
// or "!").
int messageBox(Ui& p, std::string_view line1, std::string_view line2, BoxKind kind);

}  // namespace qlp
