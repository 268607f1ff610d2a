// Code page 437, the character set of the activity record and the cell
// screen: the Unicode character of every byte, the way back for characters
// beyond ASCII, and whole texts in UTF-8. The one home of the table, for the
// screen, the printouts and every export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orviks {

// The Unicode glyph of a byte. Byte 00 shows as a blank and byte FF as a
// no-break space; bytes 01-1F and 7F show their symbols, never a control.
char32_t cp437_glyph(uint8_t byte);

// The byte 80-FF whose glyph is the given character: how a typed character
// beyond ASCII is stored (a typed "é" is byte 82). None for a character the
// set does not hold there: the euro sign, an emoji, or a symbol of bytes
// 01-1F and 7F (as keys those bytes are control codes, never characters).
std::optional<uint8_t> cp437_high_byte_for(char32_t glyph);

// The letter with an accent that the code page holds, made of a letter and
// the combining accent after it, as text in decomposed form writes it ("e"
// then U+0301 make "é"); none for any other pair.
std::optional<char32_t> letter_with_accent(char32_t letter, char32_t combining_accent);

// The text in UTF-8: ASCII bytes as they are (the control bytes too), bytes
// 80-FF as their glyphs.
std::string cp437_to_utf8(std::string_view text);
// The same, appended to out: runs of ASCII are copied whole.
void append_cp437_as_utf8(std::string& out, std::string_view text);

// A UTF-8 text in code page bytes: ASCII as it is, every other character by
// cp437_high_byte_for, a letter and a combining accent after it by
// letter_with_accent. None when the text is not UTF-8 or holds a character
// the code page does not.
std::optional<std::string> utf8_to_cp437(std::string_view text);

// Appends the UTF-8 bytes of one character.
void append_utf8(std::string& out, char32_t character);

}  // namespace orviks
