// Help windows: the text of a topic from a help file (name + ".HLP" in the
// current directory, else among the help files installed with the program;
// "%" topic headers), shown until a key is pressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qlp {

struct Ui;

constexpr int kHelpMaxLines = 12;
constexpr int kHelpLineWidth = 68;

// The text lines of a topic (at most 12, each cut to 68 characters), or
// false when the lines hold no header that matches it.
bool findHelpText(const std::vector<std::string>& lines, std::string_view topic, std::vector<std::string>& text);

// True when a header line ("%...") introduces the topic: "%" + topic, or a
// family header with "ALL".
bool helpHeaderMatches(std::string_view line, std::string_view topic);

// Shows the help window for a topic of a help file and waits for one key.
// A topic found in no help file shows the no-help window. The screen, the
// function-key flags and the colours are as before when it returns.
void showHelp(Ui& p, std::string_view file, std::string_view topic);

}  // namespace qlp
