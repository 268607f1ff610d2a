// Small text helpers shared by every layer: digits, blank padding and the
// trailing blanks of fixed-width fields.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace orviks {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of two ASCII digits, or -1 when either is not a digit.
inline int two_digit_value(std::string_view digits) {
    if (digits.size() != 2 || !is_digit(digits[0]) || !is_digit(digits[1])) return -1;
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// The text without its trailing blanks.
inline std::string_view without_trailing_blanks(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// A fixed-width field of `width` bytes: the text, cut or padded with blanks.
inline void put_padded(char* field, size_t width, std::string_view text) {
    const size_t count = text.size() < width ? text.size() : width;
    if (count > 0) std::memcpy(field, text.data(), count);
    std::memset(field + count, ' ', width - count);
}

}  // namespace orviks
