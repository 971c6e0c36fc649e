#include "platform/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "base/program_exit.h"
#include "platform/terminal_platform.h"

namespace qlp {
namespace {

std::string show(const std::optional<RawKey>& key) {
    if (!key) return "none";
    return "{" + std::to_string(key->ch) + "," + std::to_string(key->scan) + "}";
}
std::string show(RawKey key) { return show(std::optional<RawKey>(key)); }
std::string ext(int scanCode) { return show(RawKey{0, static_cast<uint8_t>(scanCode)}); }
std::string chr(int ch) { return show(RawKey{static_cast<uint8_t>(ch), 0}); }

TEST(KeyDecoder, FunctionKeysOfXtermStyleTerminals) {
    KeyDecoder decoder;
    struct Case {
        int code;
        std::string expected;
    };
    const Case cases[] = {
        {KEY_F(1), ext(59)},   {KEY_F(10), ext(68)},  {KEY_F(11), ext(133)}, {KEY_F(12), ext(134)},
        {KEY_F(13), ext(84)},  {KEY_F(15), ext(86)},  {KEY_F(22), ext(93)},  {KEY_F(24), ext(136)},
        {KEY_F(25), ext(94)},  {KEY_F(34), ext(103)}, {KEY_F(37), "none"},   {KEY_F(49), ext(104)},
        {KEY_F(58), ext(113)}, {KEY_F(60), ext(140)}, {KEY_UP, ext(72)},     {KEY_DOWN, ext(80)},
        {KEY_LEFT, ext(75)},   {KEY_RIGHT, ext(77)},  {KEY_HOME, ext(71)},   {KEY_END, ext(79)},
        {KEY_PPAGE, ext(73)},  {KEY_NPAGE, ext(81)},  {KEY_IC, ext(82)},     {KEY_DC, ext(83)},
        {KEY_BTAB, ext(15)},   {KEY_SLEFT, ext(75)},  {KEY_ENTER, chr(13)},  {KEY_BACKSPACE, chr(8)},
        {KEY_MOUSE, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(decoder.fromKeyCode(c.code)), c.expected) << keyname(c.code);
}

TEST(KeyDecoder, LinuxConsoleGivesShiftedKeysAsF11ToF20) {
    KeyDecoder decoder;
    decoder.scheme = FunctionKeyScheme::LinuxConsole;
    EXPECT_EQ(show(decoder.fromKeyCode(KEY_F(10))), ext(68));
    EXPECT_EQ(show(decoder.fromKeyCode(KEY_F(11))), ext(84));
    EXPECT_EQ(show(decoder.fromKeyCode(KEY_F(13))), ext(86));
    EXPECT_EQ(show(decoder.fromKeyCode(KEY_F(20))), ext(93));
    EXPECT_EQ(show(decoder.fromKeyCode(KEY_F(21))), "none");
}

TEST(KeyDecoder, CharactersAndControlKeys) {
    KeyDecoder decoder;
    EXPECT_EQ(show(decoder.fromCharacter(U'\r')), chr(13));
    EXPECT_EQ(show(decoder.fromCharacter(U'\n')), chr(13));
    EXPECT_EQ(show(decoder.fromCharacter(127)), chr(8));
    EXPECT_EQ(show(decoder.fromCharacter(8)), chr(8));
    EXPECT_EQ(show(decoder.fromCharacter(9)), chr(9));
    EXPECT_EQ(show(decoder.fromCharacter(3)), chr(3));
    EXPECT_EQ(show(decoder.fromCharacter(18)), chr(18));
    EXPECT_EQ(show(decoder.fromCharacter(27)), chr(27));
    EXPECT_EQ(show(decoder.fromCharacter(U'q')), chr('q'));
    EXPECT_EQ(show(decoder.fromCharacter(U'\u00E9')), chr(0x82));
    EXPECT_EQ(show(decoder.fromCharacter(U'\u20AC')), "none");
    EXPECT_EQ(show(decoder.fromCharacter(0)), "none");
}

TEST(KeyDecoder, EscapeFirstMakesAltKeys) {
    KeyDecoder decoder;
    struct Case {
        RawKey followUp;
        std::string expected;
    };
    const Case cases[] = {
        {{'q', 0}, ext(16)}, {{'P', 0}, ext(25)},  {{'a', 0}, ext(30)},  {{'l', 0}, ext(38)},  {{'z', 0}, ext(44)},
        {{'M', 0}, ext(50)}, {{'1', 0}, ext(120)}, {{'9', 0}, ext(128)}, {{'0', 0}, ext(129)}, {{0, 59}, ext(104)},
        {{0, 68}, ext(113)}, {{0, 134}, ext(140)}, {{'!', 0}, "none"},   {{0, 72}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(decoder.withAlt(c.followUp)), c.expected) << show(c.followUp);
}

// The real terminal backend, reading what a terminal sends from a pipe and
// writing its output to a scratch file.
class TerminalInput {
public:
    explicit TerminalInput(const char* terminalType) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        // Not a terminal: curses takes the size from here.
        ::setenv("LINES", "25", 1);
        ::setenv("COLUMNS", "80", 1);
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        in_ = ::fdopen(fds[0], "r");
        writeFd_ = fds[1];
        out_ = std::tmpfile();
        TerminalPlatform::Options options;
        options.input = in_;
        options.output = out_;
        options.terminalType = terminalType;
        terminal_ = std::make_unique<TerminalPlatform>(options);
    }
    ~TerminalInput() {
        terminal_.reset();
        if (writeFd_ >= 0) ::close(writeFd_);
        std::fclose(in_);
        std::fclose(out_);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(writeFd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hangUp() {
        ::close(writeFd_);
        writeFd_ = -1;
    }
    TerminalPlatform& terminal() { return *terminal_; }

private:
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int writeFd_ = -1;
    std::unique_ptr<TerminalPlatform> terminal_;
};

struct Sent {
    std::string bytes;
    std::string expected;
};

void expectKeys(const char* terminalType, const std::vector<Sent>& cases) {
    TerminalInput input(terminalType);
    for (const Sent& c : cases) {
        input.send(c.bytes);
        ASSERT_TRUE(input.terminal().waitForKey(2000)) << terminalType << ": no key for " << c.expected;
        EXPECT_EQ(show(input.terminal().readRawKey()), c.expected) << terminalType;
        EXPECT_FALSE(input.terminal().keyWaiting()) << terminalType << ": more than one key for " << c.expected;
    }
}

TEST(TerminalKeys, DecodesWhatTmuxSends) {
    expectKeys("tmux-256color", {
                                    {"\033OP", ext(59)},     {"\033[21~", ext(68)},    {"\033[24~", ext(134)},
                                    {"\033[1;2R", ext(86)},  {"\033[21;2~", ext(93)},  {"\033[24;2~", ext(136)},
                                    {"\033[1;3P", ext(104)}, {"\033[21;3~", ext(113)}, {"\033[5;5~", ext(132)},
                                    {"\033[6;5~", ext(118)}, {"\033OA", ext(72)},      {"\033OB", ext(80)},
                                    {"\033OD", ext(75)},     {"\033OC", ext(77)},      {"\033[1~", ext(71)},
                                    {"\033[4~", ext(79)},    {"\033[5~", ext(73)},     {"\033[6~", ext(81)},
                                    {"\033[2~", ext(82)},    {"\033[3~", ext(83)},     {"\033[Z", ext(15)},
                                    {"\033q", ext(16)},      {"\033Q", ext(16)},       {"\033m", ext(50)},
                                    {"\0337", ext(126)},     {"\r", chr(13)},          {"\x7f", chr(8)},
                                    {"\t", chr(9)},          {"\x03", chr(3)},         {"\x12", chr(18)},
                                    {"a", chr('a')},         {"\xc3\xa9", chr(0x82)},  {"\xe2\x95\x94", chr(0xC9)},
                                });
}

TEST(TerminalKeys, DecodesXtermAndFillsInWhatScreenLeavesOut) {
    const std::vector<Sent> common = {
        {"\033OQ", ext(60)},     {"\033[1;2R", ext(86)},  {"\033[15;2~", ext(88)}, {"\033[1;3S", ext(107)},
        {"\033[5;5~", ext(132)}, {"\033[6;5~", ext(118)}, {"\033w", ext(17)},
    };
    expectKeys("xterm-256color", common);
    // TERM=screen (tmux's default) has no shifted function keys in terminfo.
    expectKeys("screen", common);
}

TEST(TerminalKeys, LoneEscapeIsEscapeAndUnknownSequencesAreDropped) {
    TerminalInput input("tmux-256color");
    input.send("\033");
    ASSERT_TRUE(input.terminal().waitForKey(2000));
    EXPECT_EQ(show(input.terminal().readRawKey()), chr(27));
    // A sequence nothing knows must not arrive as ESC and stray letters.
    input.send("\033[99;9~x");
    ASSERT_TRUE(input.terminal().waitForKey(2000));
    EXPECT_EQ(show(input.terminal().readRawKey()), chr('x'));
    EXPECT_FALSE(input.terminal().keyWaiting());
    // ESC and a key that makes no Alt key: both keys, in order.
    input.send("\033!");
    ASSERT_TRUE(input.terminal().waitForKey(2000));
    EXPECT_EQ(show(input.terminal().readRawKey()), chr(27));
    EXPECT_EQ(show(input.terminal().readRawKey()), chr('!'));
}

TEST(TerminalKeys, WaitingBlocksWithoutSpinning) {
    TerminalInput input("tmux-256color");
    const std::clock_t cpuBefore = std::clock();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(input.terminal().waitForKey(300));
    const auto waited = std::chrono::steady_clock::now() - before;
    const double cpuMs = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(cpuMs, 60.0) << "the wait used the processor";

    // A key that comes during the wait ends it at once.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        input.send("k");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(input.terminal().waitForKey(5000));
    typist.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(show(input.terminal().readRawKey()), chr('k'));
}

TEST(TerminalKeys, ATerminalThatHasGoneAwayEndsTheProgram) {
    TerminalInput input("tmux-256color");
    input.hangUp();
    EXPECT_THROW(input.terminal().waitForKey(-1), TerminalGone);
}

}  // namespace
}  // namespace qlp
