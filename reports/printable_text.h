// What a stored field prints as. A field may hold any byte (an imported
// record, a data file written by other means); in a printout every control
// byte of a field (below 32, and 127) prints as a blank, so that no field can
// send an escape sequence, a line end or a page break to the printer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/byte_words.h"

namespace orviks {

inline char printable_byte(char c) { return is_control_byte(c) ? ' ' : c; }

// Copies the field's bytes to `to`, each control byte as a blank. Fields are
// copied eight bytes at a time where they hold no control byte (the printing
// of a long report copies millions of bytes).
inline void copy_printable(char* to, std::string_view field) {
    size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        const uint64_t word = byte_words::load(field.data() + i);
        if (byte_words::has_control_byte(word)) {
            for (size_t j = i; j < i + 8; ++j) to[j] = printable_byte(field[j]);
        } else {
            std::memcpy(to + i, &word, 8);
        }
    }
    for (; i < field.size(); ++i) to[i] = printable_byte(field[i]);
}

// Whether the field prints as blanks only; eight blanks at a time first.
inline bool prints_blank(std::string_view field) {
    size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        if (byte_words::load(field.data() + i) != byte_words::repeated(' ')) break;
    }
    for (; i < field.size(); ++i)
        if (printable_byte(field[i]) != ' ') return false;
    return true;
}

inline std::string printable_text(std::string_view field) {
    std::string text(field.size(), ' ');
    copy_printable(text.data(), field);
    return text;
}

}  // namespace orviks
