// Key codes as readKey returns them: a plain key is its character code, an
// extended key 128 + its BIOS scan code.
#pragma once

namespace qlp::keys {

constexpr int kCtrlC = 3;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlR = 18;
constexpr int kEsc = 27;
constexpr int kSpace = 32;

constexpr int kShiftTab = 143;
constexpr int kF1 = 187;  // F1..F10 = 187..196
constexpr int kF2 = 188;
constexpr int kF3 = 189;
constexpr int kF4 = 190;
constexpr int kF5 = 191;
constexpr int kF6 = 192;
constexpr int kF7 = 193;
constexpr int kF8 = 194;
constexpr int kF9 = 195;
constexpr int kF10 = 196;
constexpr int kHome = 199;
constexpr int kUp = 200;
constexpr int kPgUp = 201;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kEnd = 207;
constexpr int kDown = 208;
constexpr int kPgDn = 209;
constexpr int kIns = 210;
constexpr int kDel = 211;
constexpr int kShiftF1 = 212;  // Shift-F1..Shift-F10 = 212..221
constexpr int kShiftF3 = 214;
constexpr int kShiftF10 = 221;
constexpr int kAltF1 = 232;  // Alt-F1..Alt-F10 = 232..241
constexpr int kAltF10 = 241;
constexpr int kCtrlPgDn = 246;
constexpr int kAlt1 = 248;  // Alt-1..Alt-9, Alt-0 = 248..257
constexpr int kAlt0 = 257;
constexpr int kCtrlPgUp = 260;
constexpr int kF11 = 261;
constexpr int kF12 = 262;
constexpr int kShiftF11 = 263;
constexpr int kShiftF12 = 264;

constexpr int functionKey(int n) { return kF1 + n - 1; }  // n = 1..10
constexpr int shiftFunctionKey(int n) { return kShiftF1 + n - 1; }
constexpr int altFunctionKey(int n) { return kAltF1 + n - 1; }

// BIOS scan codes of the Alt letters, in keyboard order.
constexpr int kAltQ = 144;  // Q W E R T Y U I O P = 144..153
constexpr int kAltA = 158;  // A S D F G H J K L = 158..166
constexpr int kAltZ = 172;  // Z X C V B N M = 172..178

}  // namespace qlp::keys
