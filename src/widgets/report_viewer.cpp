#include "widgets/report_viewer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "widgets/message_box.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr int kPageRows = 20;
constexpr int kFirstRow = 3;
constexpr size_t kShortestFirstLine = 10;
// A first line is looked for no further than this: a report line is at most
// a few hundred characters, and a file without a line end must not be read
// whole.
constexpr size_t kLongestFirstLine = 4096;

// The first line of the file, without its line end; empty when the file
// cannot be read.
std::string readFirstLine(Ui& p, std::string_view fileName) {
    std::unique_ptr<DosFile> file;
    if (p.files().open(fileName, DosOpenMode::Input, file) != 0) return std::string();
    std::string line;
    char buffer[512];
    while (line.size() < kLongestFirstLine) {
        size_t got = 0;
        if (file->read(buffer, sizeof buffer, got) != 0 || got == 0) break;
        const char* end = std::find_if(buffer, buffer + got, [](char c) { return c == '\r' || c == '\n'; });
        line.append(buffer, static_cast<size_t>(end - buffer));
        if (end != buffer + got) break;
    }
    file->close();
    if (line.size() > kLongestFirstLine) line.resize(kLongestFirstLine);
    return line;
}

// What row r of the page shows of a record: its characters up to the line
// length or a stray line end, padded to the screen's width.
std::string rowOfRecord(const char* record, size_t available, size_t lineLength) {
    std::string row(TextScreen::kCols, ' ');
    const size_t shown = std::min({available, lineLength, static_cast<size_t>(TextScreen::kCols)});
    for (size_t i = 0; i < shown; ++i) {
        if (record[i] == '\r' || record[i] == '\n') break;
        row[i] = record[i];
    }
    return row;
}

// How the lines of a page look: in the viewer's colours, but for the line a
// search found (0: none), which stands out in the prompt colours.
struct PageLook {
    ColourPair colours;
    int64_t found = 0;
};

// Draws lines top .. top + 19 from one positioned read.
void showPage(Ui& p, DosFile& file, const BrowseFileShape& shape, int64_t top, std::vector<char>& page,
              const PageLook& look) {
    const size_t length = static_cast<size_t>(shape.recordLength);
    size_t got = 0;
    if (file.seek((top - 1) * shape.recordLength) != 0 || file.read(page.data(), page.size(), got) != 0) got = 0;
    for (int r = 0; r < kPageRows; ++r) {
        const int64_t line = top + r;
        const size_t at = static_cast<size_t>(r) * length;
        const bool present = line <= shape.lineCount && at < got;
        colour(p.console, line == look.found ? p.settings.colours.promptColours : look.colours);
        printAt(p.console, kFirstRow + r, 1,
                present ? rowOfRecord(page.data() + at, got - at, length - 2) : std::string(TextScreen::kCols, ' '));
    }
}

constexpr std::string_view kKeysLine = "Use cursor keys to view report (PgUp, PgDown, Home, End, Arrows).  ESC = Exit";
constexpr size_t kLongestSearch = 60;

void showPromptLine(Ui& p, std::string_view text) {
    colour(p.console, p.settings.colours.promptColours);
    printAt(p.console, 23, 1, centreText(text, 79));
}

// The text to search for, typed on the prompt line after "/"; empty when
// Esc gives it up or nothing is typed.
std::string readSearchText(Ui& p) {
    std::string text;
    for (;;) {
        colour(p.console, p.settings.colours.promptColours);
        std::string line = "/" + text;
        line.resize(TextScreen::kCols, ' ');
        printAt(p.console, 23, 1, line);
        locate(p.console, 23, static_cast<int>(text.size()) + 2);
        const int key = readKey(p.keyboard);
        if (key == keys::kEnter) return text;
        if (key == keys::kEsc) return std::string();
        if (key == keys::kBackspace && !text.empty()) {
            text.pop_back();
        } else if (key >= ' ' && key < 127 && text.size() < kLongestSearch) {
            text += static_cast<char>(key);
        } else {
            refusalBeep(p.keyboard);
        }
    }
}

// The first line from line `from` on whose text holds `wanted` (upper case),
// letter case aside; 0 when none does. Reads a block of lines at a time.
int64_t findLine(DosFile& file, const BrowseFileShape& shape, int64_t from, const std::string& wanted) {
    constexpr int64_t kBlockLines = 256;
    const size_t length = static_cast<size_t>(shape.recordLength);
    std::vector<char> block(static_cast<size_t>(kBlockLines) * length);
    for (int64_t first = std::max<int64_t>(from, 1); first <= shape.lineCount; first += kBlockLines) {
        size_t got = 0;
        if (file.seek((first - 1) * shape.recordLength) != 0 || file.read(block.data(), block.size(), got) != 0)
            return 0;
        for (int64_t k = 0; k < kBlockLines && first + k <= shape.lineCount; ++k) {
            const size_t at = static_cast<size_t>(k) * length;
            if (at >= got) return 0;
            const std::string line = rowOfRecord(block.data() + at, got - at, length - 2);
            if (upperCase(line).find(wanted) != std::string::npos) return first + k;
        }
    }
    return 0;
}

// The text searched for and the line it was last found on (0: none).
struct Search {
    std::string text;
    int64_t found = 0;
    std::string notice;  // shown on the prompt line until the next key
};

// Looks for the search text from line `from` on: the new top line, the
// found one; where it is not found the page stays and the prompt line says so.
int64_t searchFrom(Ui& p, DosFile& file, const BrowseFileShape& shape, int64_t top, Search& search) {
    const int64_t line = findLine(file, shape, top, search.text);
    if (line == 0) {
        refusalBeep(p.keyboard);
        search.notice = "Not found: " + search.text;
        showPromptLine(p, search.notice);
        return top;
    }
    search.found = line;
    return line;
}

// A file the viewer deletes goes however the viewer ends: a key, an error
// that unwinds through it (the terminal gone), or a signal that ends the
// program.
class RemovalAtEnd {
public:
    RemovalAtEnd(Ui& p, std::string_view name, bool active) : p_(p), name_(name), active_(active) {
        if (active_) p_.platform.removeOnSignal(p_.files().hostPath(name_));
    }
    ~RemovalAtEnd() {
        if (!active_) return;
        p_.platform.removeOnSignal("");
        p_.closeFile(1);
        p_.files().remove(name_);
    }
    RemovalAtEnd(const RemovalAtEnd&) = delete;
    RemovalAtEnd& operator=(const RemovalAtEnd&) = delete;

private:
    Ui& p_;
    std::string name_;
    bool active_;
};

}  // namespace

BrowseFileShape browseFileShape(size_t firstLineLength, int64_t fileSize) {
    BrowseFileShape shape;
    shape.recordLength = static_cast<int>(firstLineLength) + 2;
    shape.lineCount = static_cast<int64_t>(roundHalfEven(static_cast<double>(fileSize + 1) / shape.recordLength));
    return shape;
}

std::string reportViewTitle(std::string_view title) {
    std::string shown(title);
    if (shown.find("REPORT") == std::string::npos) shown += " REPORT";
    return shown;
}

bool viewReport(Ui& p, std::string_view fileName, std::string_view title, bool deleteFile) {
    const std::string heading = "VIEW " + reportViewTitle(title);
    const std::string firstLine = readFirstLine(p, fileName);
    if (firstLine.size() < kShortestFirstLine) {
        messageBox(p, "Bad browse file", "", kNoticeMode);
        return false;
    }

    p.closeFile(1);
    if (p.files().open(fileName, DosOpenMode::Input, p.openFiles[1]) != 0) {
        messageBox(p, "Bad browse file", "", kNoticeMode);
        return false;
    }
    DosFile& file = *p.openFiles[1];
    const RemovalAtEnd removal(p, fileName, deleteFile);
    const BrowseFileShape shape = browseFileShape(firstLine.size(), file.size());
    int64_t top = 2;

    const ColourPair remembered = p.console.currentColours;
    ColourPair viewer = p.settings.colours.frameColours;
    if (viewer.bg == 0) viewer = ColourPair{viewer.bg, viewer.fg};

    colour(p.console, 0, 0);
    clearScreen(p.console);
    colour(p.console, viewer);
    for (int row = kFirstRow; row < kFirstRow + kPageRows; ++row)
        printAt(p.console, row, 1, std::string(TextScreen::kCols, ' '));
    showTitleLine(p);
    pushKeys(p.keyboard);
    drawFunctionKeyLine(p.keyboard);
    const ColourPair prompt = p.settings.colours.promptColours;
    colour(p.console, prompt);
    printAt(p.console, 2, 1, centreText(heading, 80));
    printAt(p.console, 23, 1, centreText(kKeysLine, 79));
    locate(p.console, 1, 1);

    std::vector<char> page(static_cast<size_t>(kPageRows) * static_cast<size_t>(shape.recordLength));
    Search search;
    for (bool done = false; !done;) {
        top = std::max<int64_t>(std::min<int64_t>(top, shape.lineCount - (kPageRows - 1)), 1);
        showPage(p, file, shape, top, page, PageLook{viewer, search.found});
        locate(p.console, 1, 1);
        const int key = readKey(p.keyboard);
        if (!search.notice.empty()) {
            search.notice.clear();
            showPromptLine(p, kKeysLine);
        }
        switch (key) {
        case keys::kUp:
        case keys::kBackspace: --top; break;
        case keys::kDown:
        case keys::kEnter:
        case keys::kSpace: ++top; break;
        case keys::kPgUp: top -= kPageRows; break;
        case keys::kPgDn: top += kPageRows; break;
        case keys::kHome: top = 1; break;
        case keys::kEnd: top = shape.lineCount - (kPageRows - 1); break;
        case '/':
            search.text = upperCase(readSearchText(p));
            search.found = 0;
            showPromptLine(p, kKeysLine);
            if (!search.text.empty()) top = searchFrom(p, file, shape, top, search);
            break;
        case 'n':
        case 'N':
            if (!search.text.empty()) top = searchFrom(p, file, shape, search.found ? search.found + 1 : top, search);
            break;
        case 'q':
        case 'Q':
        case keys::kEsc:
        case keys::kF10: done = true; break;
        default: break;
        }
    }

    p.console.currentColours = remembered;
    applyCurrentColours(p.console);
    p.closeFile(1);
    return true;
}

}  // namespace qlp
