#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace qlp {
namespace {

TEST(Cp437, ShowsTheGlyphsOfThePcScreen) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x1B, U'\u2190'}, {'A', U'A'},
        {'~', U'~'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
        {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437, TypedCharactersComeBackAsTheirBytes) {
    std::set<char32_t> glyphs;
    for (int b = 128; b < 256; ++b) {
        const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(glyphs.insert(glyph).second) << "two bytes show as U+" << std::hex << uint32_t(glyph);
        EXPECT_EQ(unicodeToCp437(glyph), b) << "byte " << b;
    }
    EXPECT_EQ(unicodeToCp437(U'a'), 'a');
    EXPECT_EQ(unicodeToCp437(U'\u00E9'), 0x82);  // é
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);    // the euro sign is not in the code page
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), -1);
    // A typed symbol of a control byte is not that control key.
    EXPECT_EQ(unicodeToCp437(U'\u263A'), -1);
}

TEST(Cp437, AsciiStandInsKeepBoxesReadable) {
    EXPECT_EQ(cp437ToAscii(0xC9), '+');
    EXPECT_EQ(cp437ToAscii(0xCD), '-');
    EXPECT_EQ(cp437ToAscii(0xBA), '|');
    EXPECT_EQ(cp437ToAscii(0xB3), '|');
    EXPECT_EQ(cp437ToAscii(0xC5), '+');
    EXPECT_EQ(cp437ToAscii(0xDB), '#');
    EXPECT_EQ(cp437ToAscii(0x90), 'E');  // É
    EXPECT_EQ(cp437ToAscii(0xA5), 'N');  // Ñ
    EXPECT_EQ(cp437ToAscii(0x00), ' ');
    EXPECT_EQ(cp437ToAscii('x'), 'x');
    for (int b = 0; b < 256; ++b) {
        const char c = cp437ToAscii(static_cast<uint8_t>(b));
        EXPECT_TRUE(c >= 32 && c < 127) << "byte " << b;
    }
}

}  // namespace
}  // namespace qlp
