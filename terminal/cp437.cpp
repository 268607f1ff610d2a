// Code page 437: the Unicode glyph of every byte, the way back for typed
// characters beyond ASCII, and the narrow stand-ins for a terminal without
// UTF-8.
#include "terminal/cp437.h"

#include <array>
#include <string_view>

namespace orviks {

namespace {

// Bytes 00-1F: the symbols of the PC character set (00 is shown as a blank).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Bytes 80-FF.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 80-8F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90-9F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0-AF
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0-BF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0-CF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0-DF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0-EF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0-FF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII look-alikes, 32 characters for each of the rows 00-1F, 80-9F, A0-BF,
// C0-DF and E0-FF (the line drawing bytes B0-DF normally use the terminal's
// line characters instead; these are the last resort).
constexpr std::string_view kAsciiLow = " OO****.ooo*****><|!PS_|^v><L-^v";
constexpr std::string_view kAscii80 = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";
constexpr std::string_view kAsciiA0 = "aiounNao?--24!<>###|++++++|+++++";
constexpr std::string_view kAsciiC0 = "++++-++++++++=+++++++++++++#####";
constexpr std::string_view kAsciiE0 = "aBGpSsutFTOd8fen=+><()/~o..vn2# ";

// Line drawing letters (the VT100 alternate set) for bytes B0-DF; single and
// double lines both become the terminal's lines of the same shape.
constexpr std::string_view kLineLettersB0 =
    "aaaxuuukkuxkjjjk"   // B0-BF
    "mvwtqntt"           // C0-C7
    "mlvwtqnv"           // C8-CF
    "vwwmmllnnjl00000";  // D0-DF

static_assert(kAsciiLow.size() == 32 && kAscii80.size() == 32 && kAsciiA0.size() == 32 &&
              kAsciiC0.size() == 32 && kAsciiE0.size() == 32 && kLineLettersB0.size() == 48);

}  // namespace

char32_t cp437_glyph(uint8_t byte) {
    if (byte < 0x20) return kLowGlyphs[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return 0x2302;
    return kHighGlyphs[byte - 0x80];
}

// The glyph table read backwards; every glyph of it is a different character.
std::optional<uint8_t> cp437_high_byte_for(char32_t glyph) {
    for (size_t i = 0; i < kHighGlyphs.size(); ++i)
        if (kHighGlyphs[i] == glyph) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

NarrowGlyph cp437_narrow_glyph(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return {false, static_cast<char>(byte)};
    if (byte >= 0xB0 && byte <= 0xDF) return {true, kLineLettersB0[byte - 0xB0]};
    switch (byte) {
    case 0x04: return {true, '`'};  // diamond
    case 0x07: return {true, '~'};  // bullet
    case 0x18: return {true, '-'};  // arrow up
    case 0x19: return {true, '.'};  // arrow down
    case 0x1A: return {true, '+'};  // arrow right
    case 0x1B: return {true, ','};  // arrow left
    case 0x9C: return {true, '}'};  // pound sign
    case 0xE3: return {true, '{'};  // pi
    case 0xF1: return {true, 'g'};  // plus or minus
    case 0xF2: return {true, 'z'};  // greater or equal
    case 0xF3: return {true, 'y'};  // less or equal
    case 0xF8: return {true, 'f'};  // degree
    case 0xF9:
    case 0xFA: return {true, '~'};  // middle dots as the bullet
    case 0xFE: return {true, '0'};  // small square as a block
    default: break;
    }
    if (byte < 0x20) return {false, kAsciiLow[byte]};
    if (byte == 0x7F) return {false, '^'};
    if (byte < 0xA0) return {false, kAscii80[byte - 0x80]};
    if (byte < 0xC0) return {false, kAsciiA0[byte - 0xA0]};
    if (byte < 0xE0) return {false, kAsciiC0[byte - 0xC0]};
    return {false, kAsciiE0[byte - 0xE0]};
}

}  // namespace orviks
