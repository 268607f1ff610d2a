// What a stored field prints as. A field may hold any byte (an imported
// record, a data file written by other means); in a printout every control
// byte of a field (below 32, and 127) prints as a blank, so that no field can
// send an escape sequence, a line end or a page break to the printer.
#pragma once

#include <string>
#include <string_view>

namespace orviks {

inline char printable_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127 ? ' ' : c;
}

// Copies the field's bytes to `to`, each control byte as a blank.
inline void copy_printable(char* to, std::string_view field) {
    for (char c : field) *to++ = printable_byte(c);
}

// Whether the field prints as blanks only.
inline bool prints_blank(std::string_view field) {
    for (char c : field)
        if (printable_byte(c) != ' ') return false;
    return true;
}

inline std::string printable_text(std::string_view field) {
    std::string text(field.size(), ' ');
    copy_printable(text.data(), field);
    return text;
}

}  // namespace orviks
