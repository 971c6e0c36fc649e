// The title screen with the command-line option, and the wait to begin.
#pragma once

#include <string>
#include <string_view>

namespace qlp {

struct Ui;

// The option text of a command tail: upper-cased, trimmed, cut to its last
// eight characters and trimmed again.
std::string optionTextOf(std::string_view commandTail);

void showTitleScreen(Ui& p);
void waitToBegin(Ui& p);

}  // namespace qlp
