#include <langinfo.h>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>

#include "platform/terminal_impl.h"

// Starting curses on the program's terminal: its modes, its colours and the
// keys the program reads.

namespace qlp {

namespace {

// DOS colour numbers in curses' order (curses has red and blue swapped).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// xterm-style sequences for the keys the program needs, for terminals whose
// terminfo entry leaves them out (tmux and screen under TERM=screen).
struct FallbackKey {
    const char* sequence;
    int functionKey;  // KEY_F(n) number, or 0 for one of the extra codes
    RawKey key;
};

constexpr int kFirstPrivateKeyCode = 0x6000;

}  // namespace

void TerminalPlatform::Impl::startCurses(const TerminalPlatform::Options& o) {
    in = o.input != nullptr ? o.input : stdin;
    out = o.output != nullptr ? o.output : stdout;
    inFd = fileno(in);
    outFd = fileno(out);
    // Before anything is sent: keys cannot come from a file, and a file
    // must not receive escape sequences.
    if (o.requireTerminal) {
        const bool defaults = o.input == nullptr && o.output == nullptr;
        if (!::isatty(inFd))
            throw std::runtime_error(std::string(defaults ? "standard input" : "the input") +
                                     " is not a terminal; qlptax runs in a terminal");
        if (!::isatty(outFd))
            throw std::runtime_error(std::string(defaults ? "standard output" : "the output") +
                                     " is not a terminal; qlptax runs in a terminal");
    }
    ttyFd = ::isatty(outFd) ? outFd : inFd;
    haveTermios = ::tcgetattr(ttyFd, &savedTermios) == 0;

    // ncursesw writes UTF-8 only under a UTF-8 locale; without one the
    // screen falls back to ASCII stand-ins for the line characters.
    if (std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C") == 0) std::setlocale(LC_CTYPE, "");
    unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    term = newterm(o.terminalType, out, in);
    if (term == nullptr) {
        const char* type = o.terminalType != nullptr ? o.terminalType : std::getenv("TERM");
        throw std::runtime_error(type != nullptr && *type != 0
                                     ? std::string("the terminal type \"") + type + "\" is not known here"
                                     : std::string("no terminal type is set (TERM)"));
    }
    set_term(term);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    leaveok(stdscr, FALSE);
    setUpColours();
    setUpKeys();
    active = true;

    unsigned char leds = 0;
    ledsReadable = ::ioctl(inFd, KDGKBLED, &leds) == 0;
}

void TerminalPlatform::Impl::setUpColours() {
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 256) {
        colourCount = 16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        colourCount = 8;
    } else {
        return;
    }
    // Pair number: background * n + (foreground XOR 7), so that light grey
    // on black is pair 0, which curses sends as explicit white on black
    // (pairs above 255 are kept out of: they cost curses memory it does not
    // give back).
    const int n = colourCount;
    for (int bg = 0; bg < n; ++bg) {
        for (int fg = 0; fg < n; ++fg) {
            const int pair = bg * n + (fg ^ 7);
            if (pair == 0) continue;
            const short cfg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
            const short cbg = static_cast<short>(kCursesColour[bg & 7] + (bg & 8));
            init_pair(static_cast<short>(pair), cfg, cbg);
        }
    }
}

void TerminalPlatform::Impl::setUpKeys() {
    const char* name = termname();
    if (name != nullptr && std::strncmp(name, "linux", 5) == 0) decoder.scheme = FunctionKeyScheme::LinuxConsole;
    for (const ExtendedKeyName& entry : extendedKeyNames()) {
        const char* sequence = terminfoString(entry.name);
        if (sequence == nullptr) continue;
        const int code = key_defined(sequence);
        if (code > 0) decoder.extendedKeys[code] = entry.key;
    }
    if (decoder.scheme != FunctionKeyScheme::Xterm) return;
    static const FallbackKey fallbacks[] = {
        {"\033[1;2P", 13, {}},
        {"\033[1;2Q", 14, {}},
        {"\033[1;2R", 15, {}},
        {"\033[1;2S", 16, {}},
        {"\033[15;2~", 17, {}},
        {"\033[17;2~", 18, {}},
        {"\033[18;2~", 19, {}},
        {"\033[19;2~", 20, {}},
        {"\033[20;2~", 21, {}},
        {"\033[21;2~", 22, {}},
        {"\033[23;2~", 23, {}},
        {"\033[24;2~", 24, {}},
        {"\033[1;3P", 49, {}},
        {"\033[1;3Q", 50, {}},
        {"\033[1;3R", 51, {}},
        {"\033[1;3S", 52, {}},
        {"\033[15;3~", 53, {}},
        {"\033[17;3~", 54, {}},
        {"\033[18;3~", 55, {}},
        {"\033[19;3~", 56, {}},
        {"\033[20;3~", 57, {}},
        {"\033[21;3~", 58, {}},
        {"\033[5;5~", 0, {0, scan::kCtrlPgUp}},
        {"\033[6;5~", 0, {0, scan::kCtrlPgDn}},
    };
    int privateCode = kFirstPrivateKeyCode;
    for (const FallbackKey& fallback : fallbacks) {
        if (key_defined(fallback.sequence) != 0) continue;  // bound already, or clashes
        if (fallback.functionKey != 0) {
            define_key(fallback.sequence, KEY_F(fallback.functionKey));
        } else {
            define_key(fallback.sequence, privateCode);
            decoder.extendedKeys[privateCode] = fallback.key;
            ++privateCode;
        }
    }
}

}  // namespace qlp
