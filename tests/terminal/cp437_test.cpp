// The code page 437 glyphs: the Unicode glyph of every byte, the way back for
// typed characters, and the stand-ins for a terminal without UTF-8.
#include "terminal/cp437_narrow.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace orviks {
namespace {

// The samples take in the places where the code page departs from ASCII: the symbols of 01-1F, the
// house at 7F and the upper half. Byte 00 is expected as a plain space, and FF as the no-break
// space, which is a different character.
TEST(Cp437Glyph, KnownBytesShowTheirGlyphs) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x07, U'\u2022'},
        {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
        {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'},
        {0xA8, U'\u00BF'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
        {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC3, U'\u251C'}, {0xC4, U'\u2500'},
        {0xC5, U'\u253C'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xD9, U'\u2518'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
        {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437Glyph, NoByteShowsAsAControlAndEachHasItsOwnGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because byte 00 shows the same space as byte 20 and would count as a repeat.
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = cp437_glyph(static_cast<uint8_t>(byte));
        // Refuses the C0 controls, DEL and the C1 controls, which a terminal could act on instead
        // of drawing. The no-break space of byte FF, U+00A0, lies just past the refused range.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << byte;
        // insert() gives false in second when the glyph is already in the set. Were a glyph shared
        // by two high bytes, the way back could return only one of them, and the round trip in the
        // next test would fail for the other.
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " repeats a glyph";
    }
}

// Only bytes 80-FF are found: the symbols of 01-1F and 7F would read as
// control keys (the musical note of 0D as Enter, the arrow of 1B as Esc).
TEST(Cp437Glyph, TypedCharactersFindTheirHighByte) {
    for (int byte = 0x80; byte < 256; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        EXPECT_EQ(cp437_high_byte_for(cp437_glyph(b)), b) << "byte " << byte;
    }
    // This half includes printable ASCII: 'A' gives nullopt as well, so a caller has to deal with
    // characters below 80 itself before asking here.
    for (int byte = 0; byte < 0x80; ++byte)
        EXPECT_EQ(cp437_high_byte_for(cp437_glyph(static_cast<uint8_t>(byte))), std::nullopt)
            << "byte " << byte;
    EXPECT_EQ(cp437_high_byte_for(U'\u00E9'), 0x82);          // é
    EXPECT_EQ(cp437_high_byte_for(U'\u20AC'), std::nullopt);  // the euro sign has no byte
    EXPECT_EQ(cp437_high_byte_for(U'\u4E2D'), std::nullopt);
}

// Single and double lines share one letter, as the alternate set has only one style of line: DA
// and C9 are both the upper left corner 'l'. The last two cases are not lines but a shade (B1) and
// the full block (DB).
TEST(Cp437Narrow, BoxDrawingBecomesTheTerminalsLinesOfTheSameShape) {
    struct Case {
        uint8_t byte;
        char letter;  // VT100 alternate-set letter
    };
    const Case cases[] = {
        {0xDA, 'l'}, {0xC9, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'},
        {0xD9, 'j'}, {0xBC, 'j'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'},
        {0xC3, 't'}, {0xCC, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'},
        {0xC1, 'v'}, {0xCA, 'v'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xB1, 'a'}, {0xDB, '0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437_narrow_glyph(c.byte), (NarrowGlyph{true, c.letter}))
            << "byte " << int(c.byte);
}

// Walks all 256 bytes, and the line_drawing flag decides which rule applies to the code: a letter
// of the alternate set, or a character printable as it stands.
TEST(Cp437Narrow, EveryOtherByteIsPrintableAscii) {
    constexpr std::string_view kAlternateSetLetters = "`afgjklmnqtuvwxyz{}~,+-.0";
    for (int byte = 0; byte < 256; ++byte) {
        const NarrowGlyph glyph = cp437_narrow_glyph(static_cast<uint8_t>(byte));
        if (glyph.line_drawing)
            EXPECT_NE(kAlternateSetLetters.find(glyph.code), std::string_view::npos)
                << "byte " << byte;
        else
            EXPECT_TRUE(glyph.code >= 0x20 && glyph.code < 0x7F) << "byte " << byte;
    }
    // The loop checks only the range, so these pin exact results: ASCII stays itself, an accented
    // letter falls back to its base letter, and both blank bytes, 00 and FF, become an ordinary
    // space.
    EXPECT_EQ(cp437_narrow_glyph('A'), (NarrowGlyph{false, 'A'}));
    EXPECT_EQ(cp437_narrow_glyph(0x82), (NarrowGlyph{false, 'e'}));  // é
    EXPECT_EQ(cp437_narrow_glyph(0x00), (NarrowGlyph{false, ' '}));
    EXPECT_EQ(cp437_narrow_glyph(0xFF), (NarrowGlyph{false, ' '}));
}

}  // namespace
}  // namespace orviks
