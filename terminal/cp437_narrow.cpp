// The narrow stand-ins of code page 437 for a terminal without UTF-8.
#include "terminal/cp437_narrow.h"

#include <string_view>

namespace orviks {

namespace {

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
