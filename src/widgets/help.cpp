#include "widgets/help.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "base/text_helpers.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

using LineSource = std::function<bool(std::string&)>;

// Lines longer than this are kept only in part; no header or text line of a
// help file comes near it.
constexpr size_t kLongestLine = 4096;
// A help file is a few kilobytes; reading stops here whatever follows.
constexpr size_t kLongestHelpFile = 1024 * 1024;

// Reads the lines of an open text file one by one. Lines end with CR LF (a
// lone CR or LF also ends one); Ctrl-Z ends the file.
class TextLineReader {
public:
    explicit TextLineReader(DosFile& file) : file_(file) {}

    bool next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            int c = get();
            if (c < 0) return any;
            any = true;
            if (c == '\r') {
                if (peek() == '\n') get();
                return true;
            }
            if (c == '\n') return true;
            if (line.size() < kLongestLine) line += static_cast<char>(c);
        }
    }

private:
    int peek() {
        if (position_ >= filled_ && !fill()) return -1;
        return buffer_[position_];
    }
    int get() {
        const int c = peek();
        if (c >= 0) ++position_;
        return c;
    }
    bool fill() {
        if (ended_ || total_ >= kLongestHelpFile) return false;
        size_t got = 0;
        if (file_.read(buffer_, std::min(sizeof buffer_, kLongestHelpFile - total_), got) != 0 || got == 0) {
            ended_ = true;
            return false;
        }
        const auto* end = std::find(buffer_, buffer_ + got, static_cast<unsigned char>(26));
        if (end != buffer_ + got) {
            got = static_cast<size_t>(end - buffer_);
            ended_ = true;
        }
        total_ += got;
        filled_ = got;
        position_ = 0;
        return got > 0;
    }

    DosFile& file_;
    unsigned char buffer_[4096] = {};
    size_t filled_ = 0;
    size_t position_ = 0;
    size_t total_ = 0;
    bool ended_ = false;
};

bool isHeader(const std::string& line) { return !line.empty() && line[0] == '%'; }

std::string lastFour(std::string_view text) { return std::string(text.substr(text.size() > 4 ? text.size() - 4 : 0)); }

bool findHelpTextIn(const LineSource& nextLine, std::string_view topic, std::vector<std::string>& text) {
    text.clear();
    std::string line;
    bool found = false;
    while (!found && nextLine(line)) found = isHeader(line) && helpHeaderMatches(line, topic);
    if (!found) return false;

    // Headers that follow share the text; then the text runs up to the next
    // header, the end of the file or the twelfth line.
    bool more = nextLine(line);
    while (more && isHeader(line)) more = nextLine(line);
    while (more && !isHeader(line) && static_cast<int>(text.size()) < kHelpMaxLines) {
        text.push_back(line.substr(0, kHelpLineWidth));
        more = nextLine(line);
    }
    return true;
}

// The text of a topic in an open help file; a header with no text after it
// offers no help either.
bool findHelpTextInFile(DosFile& file, std::string_view topic, std::vector<std::string>& text) {
    TextLineReader reader(file);
    const bool found = findHelpTextIn([&](std::string& line) { return reader.next(line); }, topic, text);
    file.close();
    return found && !text.empty();
}

// The help file of the package directory comes first, as the package keeps
// its own help files there; a topic it lacks (or a file that is not there)
// comes from the help files installed with the program. A missing file is
// never created. Each file is read through a handle of its own, so that a
// file the caller holds open (file 2 may be report output) stays open.
bool readHelpText(Ui& p, const std::string& name, std::string_view topic, std::vector<std::string>& text) {
    std::unique_ptr<DosFile> help;
    if (p.files().open(name, DosOpenMode::Input, help) == 0 && findHelpTextInFile(*help, topic, text)) return true;
    if (p.files().openInstalled(name, help) == 0 && findHelpTextInFile(*help, topic, text)) return true;
    text.clear();
    return false;
}

}  // namespace

bool helpHeaderMatches(std::string_view line, std::string_view topic) {
    if (line.empty() || line[0] != '%') return false;
    if (line.substr(1) == topic) return true;
    const size_t all = line.find("ALL");
    if (all == std::string_view::npos || all == 0) return false;
    // "ALL" at position p covers the topics that begin with characters 2 to
    // p - 1 of the line and end with its last four characters.
    return line.substr(1, all - 1) == topic.substr(0, all - 1) && lastFour(line) == lastFour(topic);
}

bool findHelpText(const std::vector<std::string>& lines, std::string_view topic, std::vector<std::string>& text) {
    size_t next = 0;
    return findHelpTextIn(
        [&](std::string& line) {
            if (next >= lines.size()) return false;
            line = lines[next++];
            return true;
        },
        topic, text);
}

void showHelp(Ui& p, std::string_view file, std::string_view topic) {
    const auto savedFlags = p.keyboard.fkeys.enabled;
    for (int key = 1; key <= 20; ++key) p.keyboard.fkeys.enabled[static_cast<size_t>(key)] = false;

    std::vector<std::string> text;
    const bool found = readHelpText(p, std::string(file) + ".HLP", topic, text);

    const int n = found ? static_cast<int>(text.size()) : 2;
    const int t = roundHalfEven(n / 2.0 - 2);
    const int b = n - t + 2;
    const ColourPair prompt = p.settings.colours.promptColours;

    pushWindow(p.console);
    drawFunctionKeyLine(p.keyboard);
    colour(p.console, 0, 0);
    drawBox(p.console, 3, 74, 13 - t, b + 13);
    colour(p.console, prompt.bg, prompt.fg);
    drawBox(p.console, 5, 76, 12 - t, b + 12);
    printAt(p.console, 12 - t, 37, "\xAE HELP \xAF");
    printAt(p.console, b + 12, 34, "\xAE Press ESC. \xAF");
    if (found) {
        size_t width = 0;
        for (const std::string& line : text) width = std::max(width, line.size());
        const int col = roundHalfEven((80.0 - static_cast<double>(width)) / 2.0 + 1.0);
        for (int i = 1; i <= n; ++i) printAt(p.console, 12 - t + i, col, text[static_cast<size_t>(i - 1)]);
    } else {
        printAt(p.console, 16, 20, "There is no help available for this item.");
    }
    locate(p.console, 18, 40);
    showCursor(p.console, false);

    readKey(p.keyboard);

    popWindow(p.console);
    p.keyboard.fkeys.enabled = savedFlags;
    applyCurrentColours(p.console);
}

}  // namespace qlp
