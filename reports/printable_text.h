// What a stored field prints as. A field may hold any byte (an imported
// record, a data file written by other means); in a printout every control
// byte of a field (below 32, and 127) prints as a blank, so that no field can
// send an escape sequence, a line end or a page break to the printer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orviks {

inline char printable_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127 ? ' ' : c;
}

namespace printable_detail {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of a byte of word set where some byte is below n (n at most
// 128): nonzero exactly when one is, whatever the other bytes hold.
constexpr uint64_t bytes_below(uint64_t word, uint64_t n) { return (word - kOnes * n) & ~word & kHighBits; }

// Whether any of the eight bytes of word is a control byte: both tests in
// one, without a branch between them.
constexpr bool has_control_byte(uint64_t word) {
    return (bytes_below(word, 32) | bytes_below(word ^ (kOnes * 127), 1)) != 0;
}

}  // namespace printable_detail

// Copies the field's bytes to `to`, each control byte as a blank. Fields are
// copied eight bytes at a time where they hold no control byte (the printing
// of a long report copies millions of bytes).
inline void copy_printable(char* to, std::string_view field) {
    size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, field.data() + i, 8);
        if (printable_detail::has_control_byte(word)) {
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
        uint64_t word;
        std::memcpy(&word, field.data() + i, 8);
        if (word != printable_detail::kOnes * ' ') break;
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
