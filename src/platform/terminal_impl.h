// The terminal backend's own state, shared by its files (terminal_platform,
// terminal_setup); no other part of the program includes it.
#pragma once

#include <termios.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>

#include "platform/terminal_keys.h"
#include "platform/terminal_platform.h"
#include "platform/text_screen.h"

namespace qlp {

// How long a lone ESC waits for the rest of a key's sequence.
constexpr int kEscapeDelayMs = 25;

// A terminfo string capability, or null when the terminal has none.
const char* terminfoString(const char* name);

struct TerminalPlatform::Impl {
    Options options;
    FILE* in = nullptr;
    FILE* out = nullptr;
    int inFd = -1;
    int outFd = -1;
    int ttyFd = -1;  // the descriptor whose terminal modes are restored
    SCREEN* term = nullptr;
    bool active = false;  // the terminal is in the program's mode
    bool unicode = true;
    int colourCount = 0;  // 0 (attributes only), 8 or 16
    KeyDecoder decoder;
    std::deque<RawKey> pending;
    std::array<uint8_t, TextScreen::kBytes> shown{};
    bool shownValid = false;
    int cursorState = -1;  // curs_set value last sent
    bool tooSmall = false;
    bool ledsReadable = false;
    termios savedTermios{};
    bool haveTermios = false;
    struct sigaction previousActions[3]{};
    bool signalsInstalled = false;

    void select() const { set_term(term); }
    void startCurses(const TerminalPlatform::Options& o);
    void setUpColours();
    void setUpKeys();
    void installSignals(TerminalPlatform* owner);
    void removeSignals(TerminalPlatform* owner);
    void resume(TerminalPlatform* owner);

    short pairOf(uint8_t attr, attr_t& attrs) const;
    void drawCell(int row, int col, uint8_t ch, uint8_t attr);
    void showSizeNotice();
    bool checkSize();
    // Reads one event from the terminal within timeoutMs (-1: no limit);
    // decoded keys go to pending. False when nothing came.
    bool readEvent(int timeoutMs);
    void decodeEscape();
    void queue(const std::optional<RawKey>& key);
    bool inputGone() const;
};

}  // namespace qlp
