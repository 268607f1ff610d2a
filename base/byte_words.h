// Tests over eight bytes at once, for the checks and copies that run over
// every byte of millions of records and lines. A word is eight bytes loaded
// as they lie in memory; a mask has the high bit of each byte that passes a
// test set, and no other bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orviks {

// A control byte: below 32, and 127. No field prints one, and no record
// file may hold one in a text field.
inline bool is_control_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

namespace byte_words {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowBits = 0x7f7f7f7f7f7f7f7fULL;

// The word of eight copies of the byte.
constexpr uint64_t repeated(unsigned char byte) { return kOnes * byte; }

inline uint64_t load(const void* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Eight bytes as a number, the first the most significant: comparing the
// numbers compares the bytes in plain order.
inline uint64_t load_in_byte_order(const void* bytes) {
    const uint64_t word = load(bytes);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
}

// The mask of the bytes of `word` that are `n` or above (n from 1 to 128).
// Exact byte by byte: the sums of the low seven bits never carry into the
// next byte.
constexpr uint64_t at_least(uint64_t word, unsigned n) {
    return (((word & kLowBits) + repeated(static_cast<unsigned char>(128 - n))) | word) & kHighBits;
}

// The mask of the bytes of `word` that equal `byte`.
constexpr uint64_t equal_to(uint64_t word, unsigned char byte) {
    return ~at_least(word ^ repeated(byte), 1) & kHighBits;
}

// Nonzero exactly when some byte of `word` is below `n` (n at most 128);
// cheaper than the exact mask, but a byte above one that is below may be
// marked too.
constexpr uint64_t any_below(uint64_t word, unsigned n) {
    return (word - repeated(static_cast<unsigned char>(n))) & ~word & kHighBits;
}

// Whether any of the eight bytes is a control byte: both tests in one,
// without a branch between them.
constexpr bool has_control_byte(uint64_t word) {
    return (any_below(word, 32) | any_below(word ^ repeated(127), 1)) != 0;
}

// The mask of the bytes of `word` that are neither a digit nor a blank: a
// byte is a digit exactly when it differs from '0' in its low four bits
// only, by less than ten.
constexpr uint64_t neither_digit_nor_blank(uint64_t word) {
    return at_least(word ^ repeated('0'), 10) & at_least(word ^ repeated(' '), 1);
}

}  // namespace byte_words
}  // namespace orviks
