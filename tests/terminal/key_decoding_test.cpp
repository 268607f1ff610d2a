// Terminal keys turned into the PC key codes: function keys, typed
// characters, and the escape sequences the library leaves to us.
#include "terminal/key_decoding.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"

namespace orviks {
namespace {

PcCodes ext(int scan_code) { return {keys::kExtended, scan_code}; }

TEST(DecodeFunctionKey, PcKeysGiveZeroAndTheirScanCode) {
    struct Case {
        int curses_key;
        PcCodes codes;
    };
    const Case cases[] = {
        {KEY_F(1), ext(59)},  {KEY_F(2), ext(60)},   {KEY_F(5), ext(63)},
        {KEY_F(9), ext(67)},  {KEY_F(10), ext(68)},  {KEY_UP, ext(72)},
        {KEY_DOWN, ext(80)},  {KEY_LEFT, ext(75)},   {KEY_RIGHT, ext(77)},
        {KEY_BTAB, ext(15)},  {KEY_HOME, ext(71)},   {KEY_END, ext(79)},
        {KEY_PPAGE, ext(73)}, {KEY_NPAGE, ext(81)},  {KEY_IC, ext(82)},
        {KEY_DC, ext(83)},    {KEY_A1, ext(71)},     {KEY_C1, ext(79)},
        {KEY_A3, ext(73)},    {KEY_C3, ext(81)},
        // Keys that read as ordinary codes.
        {KEY_BACKSPACE, {8}}, {KEY_ENTER, {13}},
        // Keys the screens do not know: ignored.
        {KEY_F(11), {}},      {KEY_F(12), {}},       {KEY_B2, {}},
        {KEY_MOUSE, {}},      {KEY_SLEFT, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_function_key(c.curses_key), c.codes) << keyname(c.curses_key);
}

TEST(DecodeCharacter, OrdinaryKeysAndTheirSpecialCases) {
    struct Case {
        char32_t character;
        PcCodes codes;
    };
    const Case cases[] = {
        {U'a', {'a'}},      {U'Z', {'Z'}},   {U' ', {' '}},   {U'~', {'~'}},
        {0x00, ext(3)},     // Ctrl+2 (NUL)
        {0x7F, {8}},        // Backspace sent as DEL
        {0x08, {8}},        // Backspace sent as Ctrl+H
        {U'\r', {13}},      {U'\n', {13}},   // Enter either way
        {U'\t', {9}},       {0x1B, {27}},    {0x01, {1}},    {0x15, {21}},  // Ctrl+U
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_character(c.character), c.codes) << "U+" << std::hex << int(c.character);
}

// A character beyond ASCII types its code page byte 80-FF; one the code page
// does not hold there gives no key (the console rings the bell for it).
TEST(DecodeCharacter, BeyondAsciiTheCodePageByteOrNone) {
    struct Case {
        char32_t character;
        PcCodes codes;
    };
    const Case cases[] = {
        {U'\u00E9', {0x82}},  // é
        {U'\u00FC', {0x81}},  // ü
        {U'\u00F1', {0xA4}},  // ñ
        {U'\u00C7', {0x80}},  // Ç
        {U'\u00A3', {0x9C}},  // £
        {U'\u00A5', {0x9D}},  // ¥
        {U'\u00DF', {0xE1}},  // ß
        {U'\u03B1', {0xE0}},  // α
        {U'\u03A3', {0xE4}},  // Σ
        {U'\u2500', {0xC4}},  // box drawing ─
        {U'\u256C', {0xCE}},  // box drawing ╬
        {U'\u2588', {0xDB}},  // full block
        {U'\u2591', {0xB0}},  // light shade
        {U'\u00A0', {0xFF}},  // no-break space
        // Not in the code page at 80-FF: no key.
        {U'\u20AC', {}},      // €
        {U'\U0001F600', {}},  // an emoji
        {U'\u263A', {}},      // the smiling face of byte 01
        {U'\u266A', {}},      // the note of byte 0D, never Enter
        {U'\u2190', {}},      // the arrow of byte 1B, never Esc
        {U'\u25D8', {}},      // the glyph of byte 08, never Backspace
        {U'\u2302', {}},      // the house of byte 7F
        {U'\u0085', {}},      // a C1 control
        {U'\u0301', {}},      // a combining accent on its own
        {U'\u00E3', {}},      // ã: the code page has no such letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_character(c.character), c.codes) << "U+" << std::hex << int(c.character);
}

TEST(DecodeEscapeSequence, SequencesOfThePcKeys) {
    struct Case {
        std::string after_escape;
        PcCodes codes;
    };
    const Case cases[] = {
        {"OM", {13}},  // keypad Enter where the description lacks it
        {"[Z", ext(15)},   {"OP", ext(59)},   {"OS", ext(62)},   {"[15~", ext(63)},
        {"[17~", ext(64)}, {"[21~", ext(68)}, {"[11~", ext(59)}, {"[[A", ext(59)},
        {"[[E", ext(63)},  {"[A", ext(72)},   {"OB", ext(80)},   {"[C", ext(77)},
        {"OD", ext(75)},   {"[H", ext(71)},   {"[1~", ext(71)},  {"OF", ext(79)},
        {"[4~", ext(79)},  {"[2~", ext(82)},  {"[3~", ext(83)},  {"[5~", ext(73)},
        {"[6~", ext(81)},
        // Unknown sequences are ignored, never taken for the keys they start with.
        {"[3;5~", {}}, {"[1;2A", {}}, {"[23~", {}}, {"[M", {}}, {"Ox", {}}, {"a", {}},
        {"[", {}}, {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_escape_sequence(c.after_escape), c.codes) << "ESC " << c.after_escape;
}

TEST(EscapeSequenceComplete, EndsAtTheFinalByte) {
    EXPECT_FALSE(escape_sequence_complete(""));
    EXPECT_FALSE(escape_sequence_complete("["));
    EXPECT_FALSE(escape_sequence_complete("[1"));
    EXPECT_FALSE(escape_sequence_complete("[1;5"));
    EXPECT_TRUE(escape_sequence_complete("[1;5A"));
    EXPECT_TRUE(escape_sequence_complete("[3~"));
    EXPECT_TRUE(escape_sequence_complete("[Z"));
    EXPECT_FALSE(escape_sequence_complete("[["));
    EXPECT_TRUE(escape_sequence_complete("[[A"));
    EXPECT_FALSE(escape_sequence_complete("O"));
    EXPECT_TRUE(escape_sequence_complete("OM"));
    EXPECT_TRUE(escape_sequence_complete("x"));
}

}  // namespace
}  // namespace orviks
