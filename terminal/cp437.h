// The code page 437 character set as the terminal shows it: every cell byte
// has a Unicode glyph for a UTF-8 terminal, and a narrow stand-in (a line
// drawing character of the terminal, or plain ASCII) for one without UTF-8.
#pragma once

#include <cstdint>
#include <optional>

namespace orviks {

// The Unicode glyph of a cell byte. Byte 00 shows as a blank and byte FF as a
// no-break space; bytes 01-1F and 7F show their symbols, never a control.
char32_t cp437_glyph(uint8_t byte);

// The byte 80-FF whose glyph is the given character: how a typed character
// beyond ASCII is stored (a typed "é" is byte 82). None for a character the
// set does not hold there: the euro sign, an emoji, or a symbol of bytes
// 01-1F and 7F (as keys those bytes are control codes, never characters).
std::optional<uint8_t> cp437_high_byte_for(char32_t glyph);

// A glyph for a terminal without UTF-8: either one of the terminal's own line
// drawing characters, named by its VT100 alternate-set letter (the index into
// the curses ACS table: 'q' horizontal line, 'l' upper left corner, ...), or a
// printable ASCII character that looks as close as one can.
struct NarrowGlyph {
    bool line_drawing = false;
    char code = ' ';
    bool operator==(const NarrowGlyph&) const = default;
};
NarrowGlyph cp437_narrow_glyph(uint8_t byte);

}  // namespace orviks
