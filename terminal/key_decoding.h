// Keys as the terminal library reports them, turned into the PC key codes the
// screens read: an ordinary key is its character code, an extended key is 0
// followed by its scan code. Each function gives the codes one key reads as;
// none for a key the screens do not know, which is then ignored (or, for a
// typed character, refused with the bell).
#pragma once

#include <string_view>
#include <vector>

namespace orviks {

using PcCodes = std::vector<int>;

// A curses function key code (KEY_UP, KEY_F(1), KEY_BTAB, ...).
PcCodes decode_function_key(int curses_key);

// A typed character. NUL (Ctrl+2) is extended 3; DEL and Ctrl+H are Backspace
// (8); line feed and carriage return are Enter (13); any other ASCII code is
// itself; a character beyond ASCII is its code page 437 byte 80-FF. None for
// a character the code page does not hold there: the console rings the bell
// for it, so that nothing typed vanishes unseen.
PcCodes decode_character(char32_t character);

// The bytes that followed an Esc as one sequence the terminal library did not
// know itself (a terminal description without the keypad Enter, say): the
// usual sequences of the PC keys are decoded, any other is ignored.
PcCodes decode_escape_sequence(std::string_view after_escape);

// Where an escape sequence that starts with these bytes (after the Esc) is
// complete: after a control sequence's final byte, after the one byte that
// follows an SS3 ("O"), or at once for any other byte.
bool escape_sequence_complete(std::string_view after_escape);

}  // namespace orviks
