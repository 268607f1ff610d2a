// Random UUIDs from the kernel's random source (the standard library's random
// device where that source is not there).
#include "base/random_identifier.h"

#include <sys/random.h>

#include <cstdint>
#include <random>

namespace orviks {

namespace {

void fill_random(uint8_t* bytes, size_t count) {
    size_t have = 0;
    while (have < count) {
        const ssize_t got = ::getrandom(bytes + have, count - have, 0);
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    if (have == count) return;
    std::random_device device;
    for (size_t i = have; i < count; ++i) bytes[i] = static_cast<uint8_t>(device());
}

}  // namespace

std::string new_random_uuid() {
    uint8_t bytes[16];
    fill_random(bytes, sizeof bytes);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

}  // namespace orviks
