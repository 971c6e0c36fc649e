// Code page 437, the character set of the PC text screen, and Unicode: the
// glyphs the screen shows for each byte (control bytes included), and the
// way back for typed characters.
#pragma once

#include <cstdint>
#include <string>

namespace qlp {

// The Unicode character that the screen shows for a CP437 byte. Byte 0 shows
// as a blank, bytes 1..31 and 127 as the PC's graphic symbols.
char32_t cp437ToUnicode(uint8_t byte);

// The CP437 byte for a Unicode character, or -1 when the code page has none.
// Characters below 128 map to themselves.
int unicodeToCp437(char32_t ch);

// A plain ASCII stand-in for a CP437 byte, for terminals without Unicode:
// box lines become '-', '|' and '+', shades and blocks '#', accented
// letters their base letter.
char cp437ToAscii(uint8_t byte);

// Appends a character of the basic plane (every glyph of the code page is
// one) to out in UTF-8.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace qlp
