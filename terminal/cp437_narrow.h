// The code page 437 character set as the terminal shows it: every cell byte
// has a Unicode glyph for a UTF-8 terminal (base/cp437.h), and a narrow
// stand-in (a line drawing character of the terminal, or plain ASCII) for one
// without UTF-8.
#pragma once

#include <cstdint>

#include "base/cp437.h"

namespace orviks {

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
