#include "platform/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/cp437.h"

namespace qlp {

namespace {

RawKey extended(uint8_t scanCode) { return RawKey{0, scanCode}; }
RawKey plain(uint8_t ch) { return RawKey{ch, 0}; }

// Function key n (1..12) with a BIOS shift group: plain, Shift, Ctrl, Alt.
RawKey functionKey(int n, int group) {
    static const uint8_t firstOfGroup[4] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    static const uint8_t elevenOfGroup[4] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
    if (n <= 10) return extended(static_cast<uint8_t>(firstOfGroup[group] + n - 1));
    return extended(static_cast<uint8_t>(elevenOfGroup[group] + n - 11));
}

constexpr ExtendedKeyName kNames[] = {
    {"kNXT5", {0, scan::kCtrlPgDn}},
    {"kPRV5", {0, scan::kCtrlPgUp}},
    {"kLFT5", {0, scan::kCtrlLeft}},
    {"kRIT5", {0, scan::kCtrlRight}},
    {"kHOM5", {0, scan::kCtrlHome}},
    {"kEND5", {0, scan::kCtrlEnd}},
    {"kUP5", {0, scan::kCtrlUp}},
    {"kDN5", {0, scan::kCtrlDown}},
    {"kIC5", {0, scan::kCtrlIns}},
    {"kDC5", {0, scan::kCtrlDel}},
    // Shifted cursor keys are the cursor keys, as on the PC.
    {"kUP", {0, scan::kUp}},
    {"kDN", {0, scan::kDown}},
    // Alt with the cursor keys (BIOS codes of the enhanced keyboard).
    {"kNXT3", {0, 161}},
    {"kPRV3", {0, 153}},
    {"kUP3", {0, 152}},
    {"kDN3", {0, 160}},
    {"kLFT3", {0, 155}},
    {"kRIT3", {0, 157}},
    {"kHOM3", {0, 151}},
    {"kEND3", {0, 159}},
    {"kIC3", {0, 162}},
    {"kDC3", {0, 163}},
};

}  // namespace

std::span<const ExtendedKeyName> extendedKeyNames() { return kNames; }

uint8_t altLetterScan(char ch) {
    static const char* rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint8_t firstScan[3] = {16, 30, 44};
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return 0;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == ch) return static_cast<uint8_t>(firstScan[r] + i);
    return 0;
}

std::optional<RawKey> KeyDecoder::fromKeyCode(int code) const {
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        const int n = code - KEY_F0;
        if (scheme == FunctionKeyScheme::LinuxConsole) {
            if (n <= 10) return functionKey(n, 0);
            if (n <= 20) return functionKey(n - 10, 1);
            return std::nullopt;
        }
        // Groups of twelve: plain, Shift, Ctrl, Ctrl-Shift, Alt.
        const int group = (n - 1) / 12;
        const int key = (n - 1) % 12 + 1;
        switch (group) {
        case 0: return functionKey(key, 0);
        case 1: return functionKey(key, 1);
        case 2: return functionKey(key, 2);
        case 4: return functionKey(key, 3);
        default: return std::nullopt;
        }
    }
    switch (code) {
    case KEY_UP:
    case KEY_SR: return extended(scan::kUp);
    case KEY_DOWN:
    case KEY_SF: return extended(scan::kDown);
    case KEY_LEFT:
    case KEY_SLEFT: return extended(scan::kLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT: return extended(scan::kRight);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return extended(scan::kHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return extended(scan::kEnd);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return extended(scan::kPgUp);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return extended(scan::kPgDn);
    case KEY_IC:
    case KEY_SIC: return extended(scan::kIns);
    case KEY_DC:
    case KEY_SDC: return extended(scan::kDel);
    case KEY_BTAB: return extended(scan::kShiftTab);
    case KEY_ENTER: return plain(13);
    case KEY_BACKSPACE: return plain(8);
    default: break;
    }
    if (auto it = extendedKeys.find(code); it != extendedKeys.end()) return it->second;
    return std::nullopt;
}

std::optional<RawKey> KeyDecoder::fromCharacter(char32_t ch) const {
    switch (ch) {
    case 0: return std::nullopt;  // Ctrl-Space: no key of the program
    case '\n':
    case '\r': return plain(13);
    case 127: return plain(8);  // the Backspace key of most terminals
    default: break;
    }
    const int byte = unicodeToCp437(ch);
    if (byte < 0) return std::nullopt;
    return plain(static_cast<uint8_t>(byte));
}

std::optional<RawKey> KeyDecoder::withAlt(RawKey followUp) const {
    if (followUp.ch != 0) {
        const char c = static_cast<char>(followUp.ch);
        if (uint8_t s = altLetterScan(c)) return extended(s);
        if (c >= '1' && c <= '9') return extended(static_cast<uint8_t>(scan::kAlt1 + c - '1'));
        if (c == '0') return extended(static_cast<uint8_t>(scan::kAlt1 + 9));
        return std::nullopt;
    }
    if (followUp.scan >= scan::kF1 && followUp.scan < scan::kF1 + 10)
        return extended(static_cast<uint8_t>(scan::kAltF1 + followUp.scan - scan::kF1));
    if (followUp.scan == scan::kF11 || followUp.scan == scan::kF12)
        return extended(static_cast<uint8_t>(scan::kAltF11 + followUp.scan - scan::kF11));
    return std::nullopt;
}

}  // namespace qlp
