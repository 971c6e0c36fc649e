// Keys from the terminal as ncurses decodes them (terminfo), turned into the
// keys the BIOS would have delivered: a character, or a zero character and a
// scan code.
#pragma once

#include <map>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace qlp {

// BIOS scan codes of the extended keys the program knows.
namespace scan {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;  // F1..F10 = 59..68
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;
constexpr uint8_t kShiftF1 = 84;  // Shift-F1..F10 = 84..93
constexpr uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10 = 94..103
constexpr uint8_t kAltF1 = 104;   // Alt-F1..F10 = 104..113
constexpr uint8_t kCtrlLeft = 115;
constexpr uint8_t kCtrlRight = 116;
constexpr uint8_t kCtrlEnd = 117;
constexpr uint8_t kCtrlPgDn = 118;
constexpr uint8_t kCtrlHome = 119;
constexpr uint8_t kAlt1 = 120;  // Alt-1..Alt-9, Alt-0 = 120..129
constexpr uint8_t kCtrlPgUp = 132;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kShiftF11 = 135;
constexpr uint8_t kShiftF12 = 136;
constexpr uint8_t kCtrlF11 = 137;
constexpr uint8_t kCtrlF12 = 138;
constexpr uint8_t kAltF11 = 139;
constexpr uint8_t kAltF12 = 140;
constexpr uint8_t kCtrlUp = 141;
constexpr uint8_t kCtrlDown = 145;
constexpr uint8_t kCtrlIns = 146;
constexpr uint8_t kCtrlDel = 147;
}  // namespace scan

// How a terminal numbers its shifted function keys in terminfo: most
// (xterm and its kin, tmux, screen) give Shift-F1 as kf13 and Alt-F1 as
// kf49; the Linux console gives Shift-F1..F10 as kf11..kf20.
enum class FunctionKeyScheme { Xterm, LinuxConsole };

struct KeyDecoder {
    FunctionKeyScheme scheme = FunctionKeyScheme::Xterm;
    // Key codes that ncurses gives to extended terminfo keys (kNXT5 for
    // Ctrl-PgDn, ...): they differ from terminal to terminal and are found
    // when the terminal is opened.
    std::map<int, RawKey> extendedKeys;

    // A key that ncurses reported as a key code (KEY_F(n), KEY_UP, ...).
    std::optional<RawKey> fromKeyCode(int code) const;
    // A character that ncurses reported (plain keys, Ctrl keys, Unicode).
    std::optional<RawKey> fromCharacter(char32_t ch) const;
    // The key that ESC followed at once by this key stands for (the terminal's
    // way of sending Alt): Alt letters, Alt digits, Alt-F1..F12.
    std::optional<RawKey> withAlt(RawKey followUp) const;
};

// The extended terminfo key names and the BIOS keys they stand for.
struct ExtendedKeyName {
    const char* name;
    RawKey key;
};
std::span<const ExtendedKeyName> extendedKeyNames();

// Scan code of an Alt letter (either case), 0 when ch is no letter.
uint8_t altLetterScan(char ch);

}  // namespace qlp
