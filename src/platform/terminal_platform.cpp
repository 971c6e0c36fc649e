#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/output_devices.h"
#include "platform/terminal_impl.h"
#include "platform/terminal_keys.h"

namespace qlp {

namespace {

// What a signal handler needs to give the terminal back: only
// async-signal-safe calls (write, tcsetattr) on data prepared beforehand.
struct SignalRestore {
    volatile sig_atomic_t armed = 0;
    int fd = -1;
    termios saved{};
    char sequence[256] = {};
    size_t length = 0;
    // The file the handler deletes, when removing is set.
    volatile sig_atomic_t removing = 0;
    char removePath[4096] = {};
};

// The one terminal that owns the process's signals. A signal handler and an
// atexit function cannot be handed an object, so this is the one place the
// backend keeps state outside its object.
SignalRestore gSignalRestore;
TerminalPlatform* gAtExitOwner = nullptr;

void restoreOnSignal(int sig) {
    if (gSignalRestore.armed) {
        gSignalRestore.armed = 0;
        ssize_t ignored = ::write(gSignalRestore.fd, gSignalRestore.sequence, gSignalRestore.length);
        (void)ignored;
        ::tcsetattr(gSignalRestore.fd, TCSAFLUSH, &gSignalRestore.saved);
    }
    if (gSignalRestore.removing) ::unlink(gSignalRestore.removePath);
    // A command that the printing feeds ends with the program.
    signalCommandGroups(sig);
    // End the program the way the signal would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void restoreAtExit() {
    if (gAtExitOwner != nullptr) gAtExitOwner->restore();
}

// An exception nobody catches ends the program through std::terminate: the
// terminal is given back first.
std::terminate_handler gPreviousTerminate = nullptr;
void restoreOnTerminate() {
    restoreAtExit();
    if (gPreviousTerminate != nullptr) gPreviousTerminate();
    std::abort();
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A terminfo string without its padding ("$<5>"), for writing it raw.
std::string withoutPadding(const char* cap) {
    std::string out;
    // terminfo marks a capability that is no string with (char*)-1.
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return out;  // NOLINT(performance-no-int-to-ptr)
    for (const char* s = cap; *s != 0; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* end = std::strchr(s, '>');
            if (end != nullptr) {
                s = end;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

}  // namespace

const char* terminfoString(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    // terminfo's "no string" is (char*)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void TerminalPlatform::Impl::installSignals(TerminalPlatform* owner) {
    if (!haveTermios || signalsInstalled) return;
    std::string sequence = withoutPadding(terminfoString("sgr0")) + withoutPadding(terminfoString("cnorm")) +
                           withoutPadding(terminfoString("rmkx")) + withoutPadding(terminfoString("rmcup"));
    if (sequence.size() >= sizeof gSignalRestore.sequence) sequence.clear();
    gSignalRestore.armed = 0;
    gSignalRestore.fd = ttyFd;
    std::memcpy(gSignalRestore.sequence, sequence.data(), sequence.size());
    gSignalRestore.length = sequence.size();
    gSignalRestore.saved = savedTermios;
    struct sigaction action {};
    action.sa_handler = restoreOnSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kHandledSignals[i], &action, &previousActions[i]);
    gSignalRestore.armed = 1;
    signalsInstalled = true;
    gAtExitOwner = owner;
}

void TerminalPlatform::Impl::removeSignals(TerminalPlatform* owner) {
    if (!signalsInstalled) return;
    gSignalRestore.armed = 0;
    for (int i = 0; i < 3; ++i) sigaction(kHandledSignals[i], &previousActions[i], nullptr);
    signalsInstalled = false;
    if (gAtExitOwner == owner) gAtExitOwner = nullptr;
}

void TerminalPlatform::Impl::resume(TerminalPlatform* owner) {
    if (active) return;
    select();
    reset_prog_mode();
    clearok(curscr, TRUE);
    shownValid = false;
    cursorState = -1;
    active = true;
    installSignals(owner);
}

short TerminalPlatform::Impl::pairOf(uint8_t attr, attr_t& attrs) const {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 15;
    attrs = A_NORMAL;
    if (colourCount == 0) {
        if ((bg & 7) != 0) attrs |= A_REVERSE;
        if ((fg & 8) != 0) attrs |= A_BOLD;
        return 0;
    }
    int pair;
    if (colourCount == 16) {
        pair = bg * 16 + (fg ^ 7);
    } else {
        if ((fg & 8) != 0) attrs |= A_BOLD;
        pair = (bg & 7) * 8 + ((fg & 7) ^ 7);
    }
    return static_cast<short>(pair);
}

void TerminalPlatform::Impl::drawCell(int row, int col, uint8_t ch, uint8_t attr) {
    attr_t attrs;
    const short pair = pairOf(attr, attrs);
    wchar_t text[2] = {unicode ? static_cast<wchar_t>(cp437ToUnicode(ch)) : static_cast<wchar_t>(cp437ToAscii(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cell);
}

void TerminalPlatform::Impl::showSizeNotice() {
    werase(stdscr);
    const std::string lines[] = {
        "This program needs a screen of 80 x 25.",
        "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
        "Please make the window larger.",
        "Esc or Ctrl-C ends the program without saving.",
    };
    const int count = static_cast<int>(std::size(lines));
    const int top = LINES > count ? (LINES - count) / 2 : 0;
    for (int i = 0; i < count && top + i < LINES; ++i) {
        const int width = static_cast<int>(lines[i].size());
        const int left = COLS > width ? (COLS - width) / 2 : 0;
        mvwaddnstr(stdscr, top + i, left, lines[i].c_str(), COLS - left);
    }
    curs_set(0);
    cursorState = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

// True when the terminal is large enough; shows the notice when it is not.
bool TerminalPlatform::Impl::checkSize() {
    const bool small = LINES < TextScreen::kRows || COLS < TextScreen::kCols;
    if (small) {
        showSizeNotice();
    } else if (tooSmall) {
        // Back to a usable size: everything is drawn again.
        werase(stdscr);
        clearok(curscr, TRUE);
        shownValid = false;
        cursorState = -1;
    }
    tooSmall = small;
    return !small;
}

void TerminalPlatform::Impl::queue(const std::optional<RawKey>& key) {
    if (!key) return;
    if (tooSmall) {
        // The way out of a screen that cannot be made larger: the run ends
        // as when the terminal goes away, nothing saved.
        if ((key->ch == 27 || key->ch == 3) && key->scan == 0)
            throw TerminalGone("the screen was too small; nothing was saved.");
        beep();  // the user cannot see what a key would do
        return;
    }
    pending.push_back(*key);
}

// ESC has come: a key that follows at once makes it an Alt key; the rest of
// an escape sequence the terminal description does not know is dropped.
void TerminalPlatform::Impl::decodeEscape() {
    wint_t next = 0;
    wtimeout(stdscr, 0);
    const int rc = wget_wch(stdscr, &next);
    if (rc == ERR) {
        queue(RawKey{27, 0});
        return;
    }
    if (rc == OK && (next == '[' || next == 'O')) {
        // An unknown CSI or SS3 sequence: parameters and intermediates up to
        // a final byte.
        wint_t c = 0;
        int got = wget_wch(stdscr, &c);
        if (got == ERR) {
            if (next == 'O') queue(RawKey{0, altLetterScan('O')});
            return;
        }
        if (next == '[') {
            while (got == OK && c >= 0x20 && c <= 0x3F) got = wget_wch(stdscr, &c);
        }
        return;
    }
    std::optional<RawKey> followUp =
        rc == KEY_CODE_YES ? decoder.fromKeyCode(static_cast<int>(next)) : decoder.fromCharacter(next);
    if (followUp) {
        if (auto alt = decoder.withAlt(*followUp)) {
            queue(alt);
            return;
        }
    }
    queue(RawKey{27, 0});
    queue(followUp);
}

// Asked after a read brought nothing. A descriptor that polls readable (or
// hung up) with no byte waiting has reached its end: a terminal that has
// hung up reads 0 forever, as does a file at its end.
bool TerminalPlatform::Impl::inputGone() const {
    pollfd fd{inFd, POLLIN, 0};
    if (::poll(&fd, 1, 0) < 0) return false;
    if ((fd.revents & POLLNVAL) != 0) return true;
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;  // the wait timed out
    int waiting = 0;
    // A key that came in just after the read timed out is no end.
    if (::ioctl(inFd, FIONREAD, &waiting) == 0 && waiting > 0) return false;
    return true;
}

bool TerminalPlatform::Impl::readEvent(int timeoutMs) {
    wtimeout(stdscr, timeoutMs);
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return false;
    if (rc == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            checkSize();
            return true;
        }
        queue(decoder.fromKeyCode(static_cast<int>(ch)));
        return true;
    }
    if (ch == 27) {
        decodeEscape();
        return true;
    }
    queue(decoder.fromCharacter(ch));
    return true;
}

TerminalPlatform::TerminalPlatform(Options options) : impl_(new Impl) {
    impl_->options = std::move(options);
    try {
        impl_->startCurses(impl_->options);
    } catch (...) {
        delete impl_;
        throw;
    }
    static std::once_flag atExitRegistered;
    std::call_once(atExitRegistered, [] {
        std::atexit(restoreAtExit);
        gPreviousTerminate = std::set_terminate(restoreOnTerminate);
    });
    impl_->installSignals(this);
    impl_->checkSize();
}

TerminalPlatform::~TerminalPlatform() {
    restore();
    impl_->select();
    delscreen(impl_->term);
    delete impl_;
}

void TerminalPlatform::restore() {
    impl_->removeSignals(this);
    if (!impl_->active) return;
    impl_->select();
    curs_set(1);
    endwin();
    impl_->active = false;
}

void TerminalPlatform::present() {
    Impl& t = *impl_;
    t.resume(this);
    t.select();
    if (t.tooSmall) return;
    const uint8_t* memory = screen_.memory();
    for (int i = 0; i < TextScreen::kRows * TextScreen::kCols; ++i) {
        const uint8_t ch = memory[2 * i];
        const uint8_t attr = memory[2 * i + 1];
        if (t.shownValid && t.shown[2 * i] == ch && t.shown[2 * i + 1] == attr) continue;
        t.drawCell(i / TextScreen::kCols, i % TextScreen::kCols, ch, attr);
    }
    std::memcpy(t.shown.data(), memory, TextScreen::kBytes);
    t.shownValid = true;
    const int cursor = screen_.cursorVisible() ? 1 : 0;
    if (cursor != t.cursorState) {
        curs_set(cursor);
        t.cursorState = cursor;
    }
    wmove(stdscr, screen_.cursorRow() - 1, screen_.cursorCol() - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

bool TerminalPlatform::waitForKey(int timeoutMs) {
    Impl& t = *impl_;
    t.resume(this);
    t.select();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (t.pending.empty()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 && timeoutMs > 0) return false;
            wait = static_cast<int>(left < 0 ? 0 : left);
        }
        const bool resized = t.tooSmall;
        if (!t.readEvent(wait)) {
            if (t.inputGone()) throw TerminalGone();
            if (timeoutMs >= 0) return false;
            continue;
        }
        // Back from a too small screen: draw it all again.
        if (resized && !t.tooSmall) present();
    }
    return !t.pending.empty();
}

bool TerminalPlatform::keyWaiting() { return waitForKey(0); }

RawKey TerminalPlatform::readRawKey() {
    while (!waitForKey(-1)) {}
    RawKey key = impl_->pending.front();
    impl_->pending.pop_front();
    return key;
}

uint8_t TerminalPlatform::shiftState() {
    Impl& t = *impl_;
    if (!t.ledsReadable) return 0;
    unsigned char flags = 0;
    if (::ioctl(t.inFd, KDGKBLED, &flags) != 0) return 0;
    uint8_t state = 0;
    if ((flags & K_NUMLOCK) != 0) state |= kNumLockBit;
    if ((flags & K_CAPSLOCK) != 0) state |= kCapsLockBit;
    return state;
}

// Only the Linux console tells its keyboard LEDs.
bool TerminalPlatform::lockStateReadable() const { return impl_->ledsReadable; }

void TerminalPlatform::tone(int ticks, int hertz) {
    (void)ticks;
    (void)hertz;
    impl_->select();
    beep();
}

CalendarDate TerminalPlatform::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

OutputWait TerminalPlatform::waitForOutput(int fd, int timeoutMs) { return waitWithKeys(fd, POLLOUT, timeoutMs); }

OutputWait TerminalPlatform::waitForEnd(int fd, int timeoutMs) { return waitWithKeys(fd, POLLIN, timeoutMs); }

OutputWait TerminalPlatform::waitWithKeys(int fd, short events, int timeoutMs) {
    if (keyWaiting()) return OutputWait::Key;
    pollfd fds[2] = {{fd, events, 0}, {impl_->inFd, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0) return OutputWait::Timeout;
    // A key is decoded first, so that F10 is served while the output waits.
    if (fds[1].revents != 0 && keyWaiting()) return OutputWait::Key;
    return fds[0].revents != 0 ? OutputWait::Writable : OutputWait::Timeout;
}

int TerminalPlatform::openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) {
    return openOutputDevice(dosDevice, impl_->options.devices, device);
}

void TerminalPlatform::removeOnSignal(const std::string& hostPath) {
    Platform::removeOnSignal(hostPath);
    // Switched off while the name changes, so that a handler never sees half of one.
    gSignalRestore.removing = 0;
    if (hostPath.empty() || hostPath.size() >= sizeof gSignalRestore.removePath) return;
    std::memcpy(gSignalRestore.removePath, hostPath.c_str(), hostPath.size() + 1);
    gSignalRestore.removing = 1;
}

int TerminalPlatform::startProgram(std::string_view dosName) {
    const std::string path = files().hostPath(dosName);
    if (path.empty()) return dos::kFileNotFound;
    restore();
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    return dos::fromErrno(errno);
}

}  // namespace qlp
