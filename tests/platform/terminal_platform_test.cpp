#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "test_support.h"

namespace qlp {
namespace {

// The terminal backend writing to a scratch file, as a terminal of the given
// type would receive it.
class TerminalOutput {
public:
    explicit TerminalOutput(const char* terminalType) {
        ::setenv("LINES", "25", 1);
        ::setenv("COLUMNS", "80", 1);
        in_ = std::fopen("/dev/null", "r");
        out_ = std::tmpfile();
        TerminalPlatform::Options options;
        options.input = in_;
        options.output = out_;
        options.terminalType = terminalType;
        terminal_ = std::make_unique<TerminalPlatform>(options);
    }
    ~TerminalOutput() {
        terminal_.reset();
        std::fclose(in_);
        std::fclose(out_);
    }
    TerminalPlatform& terminal() { return *terminal_; }
    TextScreen& screen() { return terminal_->screen(); }

    // What the terminal has been sent since the last call.
    std::string sent() {
        std::fflush(out_);
        struct stat info {};
        ::fstat(fileno(out_), &info);
        std::string bytes(static_cast<size_t>(info.st_size) - seen_, '\0');
        if (!bytes.empty()) {
            const ssize_t n = ::pread(fileno(out_), bytes.data(), bytes.size(), static_cast<off_t>(seen_));
            bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
        seen_ = static_cast<size_t>(info.st_size);
        return bytes;
    }

private:
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    size_t seen_ = 0;
    std::unique_ptr<TerminalPlatform> terminal_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TerminalRendering, CodePageInDosColoursOnSixteenColours) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    TerminalOutput t("tmux-256color");
    t.screen().put(1, 1, 0xC9, TextScreen::attribute(14, 1));  // ╔ yellow on blue
    t.screen().put(1, 2, 0xCD, TextScreen::attribute(14, 1));  // ═
    t.screen().put(2, 1, 'R', TextScreen::attribute(4, 7));    // red on light grey
    t.terminal().present();
    const std::string first = t.sent();
    EXPECT_TRUE(contains(first, "\xe2\x95\x94\xe2\x95\x90")) << first;
    EXPECT_TRUE(contains(first, "\033[93m")) << "bright yellow";
    EXPECT_TRUE(contains(first, "\033[44m")) << "blue background";
    EXPECT_TRUE(contains(first, "\033[31m")) << "red";
    EXPECT_TRUE(contains(first, "\033[47m")) << "light grey background";

    // Nothing changed: nothing is sent.
    t.terminal().present();
    EXPECT_EQ(t.sent(), "");

    // One cell: its position, colours and glyph, and the colours put back;
    // not the screen.
    t.screen().put(10, 40, 0xDB, TextScreen::attribute(15, 0));
    t.terminal().present();
    const std::string one = t.sent();
    EXPECT_TRUE(contains(one, "\xe2\x96\x88")) << one;
    EXPECT_LT(one.size(), 64u) << one;
}

TEST(TerminalRendering, EightColourTerminalsUseBoldForBrightColours) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    TerminalOutput t("xterm");                                // 8 colours
    t.screen().put(1, 1, 'B', TextScreen::attribute(14, 9));  // bright yellow on bright blue
    t.terminal().present();
    const std::string out = t.sent();
    EXPECT_TRUE(contains(out, "\033[33m")) << "yellow";
    EXPECT_TRUE(contains(out, "\033[44m")) << "blue, the bright bit masked off";
    EXPECT_TRUE(contains(out, "\033[1m") || contains(out, ";1m")) << "bold for bright";
}

TEST(TerminalRendering, CursorFollowsTheTextScreen) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    TerminalOutput t("tmux-256color");
    t.terminal().present();
    t.sent();
    t.screen().setCursor(5, 10);
    t.screen().showCursor(true);
    t.terminal().present();
    const std::string shown = t.sent();
    EXPECT_TRUE(contains(shown, "\033[?25h")) << shown;
    EXPECT_TRUE(contains(shown, "\033[5;10H")) << shown;
    t.screen().showCursor(false);
    t.terminal().present();
    EXPECT_TRUE(contains(t.sent(), "\033[?25l"));
}

TEST(TerminalRendering, AsciiStandInsWithoutUnicodeLocale) {
    std::setlocale(LC_CTYPE, "C");
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    {
        TerminalOutput t("tmux-256color");
        t.screen().put(1, 1, 0xC9, 7);
        t.screen().put(1, 2, 0xCD, 7);
        t.screen().put(1, 3, 0xBB, 7);
        t.terminal().present();
        const std::string out = t.sent();
        EXPECT_TRUE(contains(out, "+-+")) << out;
        for (unsigned char c : out) EXPECT_LT(c, 128) << "non-ASCII byte sent";
    }
    if (saved != nullptr) {
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A pseudo-terminal the backend runs on; the test holds the other side.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const winsize size{25, 80, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
        const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        in_ = ::fdopen(slave, "r");
        out_ = ::fdopen(::dup(slave), "w");
    }
    ~PseudoTerminal() {
        closeOtherSide();
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
    }
    bool ready() const { return in_ != nullptr && out_ != nullptr; }
    TerminalPlatform::Options options() const {
        TerminalPlatform::Options o;
        o.input = in_;
        o.output = out_;
        o.terminalType = "tmux-256color";
        o.requireTerminal = true;
        return o;
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The terminal's other side goes away: the kernel hangs the terminal up.
    void closeOtherSide() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// A hung-up terminal polls readable and reads nothing, for ever: the wait
// ends with TerminalGone instead of going round again.
TEST(TerminalInput, HangUpEndsTheWait) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ready());
    TerminalPlatform terminal(pty.options());
    pty.send("a");
    ASSERT_TRUE(terminal.waitForKey(2000));
    EXPECT_EQ(terminal.readRawKey().ch, 'a');
    EXPECT_FALSE(terminal.waitForKey(10));  // a wait that times out is no end
    pty.closeOtherSide();
    ASSERT_THROW(terminal.waitForKey(2000), TerminalGone);
    EXPECT_THROW(terminal.waitForKey(-1), TerminalGone);
}

// Not on a terminal: refused before a single byte is sent.
TEST(TerminalInput, FilesAreRefusedWhenATerminalIsRequired) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ready());
    FILE* file = std::tmpfile();
    FILE* devNull = std::fopen("/dev/null", "r");
    TerminalPlatform::Options toFile = pty.options();
    toFile.output = file;
    EXPECT_THROW(TerminalPlatform{toFile}, std::runtime_error);
    TerminalPlatform::Options fromNull = pty.options();
    fromNull.input = devNull;
    try {
        TerminalPlatform refused(fromNull);
        ADD_FAILURE() << "started on /dev/null";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the input is not a terminal; qlptax runs in a terminal");
    }
    std::fflush(file);
    struct stat info {};
    ::fstat(fileno(file), &info);
    EXPECT_EQ(info.st_size, 0);
    std::fclose(file);
    std::fclose(devNull);
}

TEST(TerminalProgramStart, MissingProgramIsReportedAndTheScreenComesBack) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    test::TempDir dir;
    TerminalOutput t("tmux-256color");
    t.screen().put(1, 1, 'Q', 7);
    t.terminal().present();
    t.sent();
    EXPECT_EQ(t.terminal().startProgram("C:\\QLB\\NOSUCH.EXE"), dos::kFileNotFound);
    // The terminal was given back for the program that did not start ...
    EXPECT_TRUE(contains(t.sent(), "\033[?1049l"));
    // ... and is taken again, all of it drawn, when the screen is shown.
    t.terminal().present();
    const std::string again = t.sent();
    EXPECT_TRUE(contains(again, "\033[?1049h"));
    EXPECT_TRUE(contains(again, "Q"));
}

TEST(TerminalProgramStart, ReplacesThisProgramByItsDosName) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    test::TempDir dir;
    ::mkdir(dir.file("qlb").c_str(), 0755);
    test::writeFile(dir.file("qlb/menu.sh"), std::string("#!/bin/sh\necho started > started.txt\n"));
    ::chmod(dir.file("qlb/menu.sh").c_str(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalOutput t("tmux-256color");
        const int rc = t.terminal().startProgram("QLB\\MENU.SH");
        ::_exit(100 + rc);  // only when the start failed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<uint8_t> bytes = test::readFile(dir.file("started.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "started\n");
}

}  // namespace
}  // namespace qlp
