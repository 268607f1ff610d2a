// The code page 437 table, and texts between it and UTF-8.
#include "base/cp437.h"

#include <array>

#include "base/byte_words.h"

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

}  // namespace

// Bytes 20 to 7E are their own character; the two tables and the single case 7F cover the rest, so
// every byte has a glyph.
char32_t cp437_glyph(uint8_t byte) {
    if (byte < 0x20) return kLowGlyphs[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return 0x2302;
    // The table starts at byte 80: byte 82 reads entry 2, U+00E9.
    return kHighGlyphs[byte - 0x80];
}

// The glyph table read backwards; every glyph of it is a different character.
std::optional<uint8_t> cp437_high_byte_for(char32_t glyph) {
    // The position in the table gives the byte back: U+00E9 is found at entry 2, so the result is
    // 82. Characters below 80 are not in this table and give none.
    for (size_t i = 0; i < kHighGlyphs.size(); ++i)
        if (kHighGlyphs[i] == glyph) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

namespace {

// The letters with accents of bytes 80-FF and what they are made of.
struct AccentedLetter {
    char letter;
    char16_t accent;
    char32_t made;
};

constexpr char16_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303, kDiaeresis = 0x0308,
                   kRing = 0x030A, kCedilla = 0x0327;

// Every made letter must also stand in kHighGlyphs, because utf8_to_cp437 uses the byte found for
// it without testing that there is one.
constexpr AccentedLetter kAccentedLetters[] = {
    {'A', kDiaeresis, U'Ä'}, {'A', kRing, U'Å'},       {'C', kCedilla, U'Ç'},    {'E', kAcute, U'É'},
    {'N', kTilde, U'Ñ'},     {'O', kDiaeresis, U'Ö'},  {'U', kDiaeresis, U'Ü'},  {'a', kGrave, U'à'},
    {'a', kAcute, U'á'},     {'a', kCircumflex, U'â'}, {'a', kDiaeresis, U'ä'},  {'a', kRing, U'å'},
    {'c', kCedilla, U'ç'},   {'e', kGrave, U'è'},      {'e', kAcute, U'é'},      {'e', kCircumflex, U'ê'},
    {'e', kDiaeresis, U'ë'}, {'i', kGrave, U'ì'},      {'i', kAcute, U'í'},      {'i', kCircumflex, U'î'},
    {'i', kDiaeresis, U'ï'}, {'n', kTilde, U'ñ'},      {'o', kGrave, U'ò'},      {'o', kAcute, U'ó'},
    {'o', kCircumflex, U'ô'}, {'o', kDiaeresis, U'ö'}, {'u', kGrave, U'ù'},      {'u', kAcute, U'ú'},
    {'u', kCircumflex, U'û'}, {'u', kDiaeresis, U'ü'}, {'y', kDiaeresis, U'ÿ'},
};

}  // namespace

// Only a plain ASCII letter can match, so a letter that already has its accent takes no second
// one.
std::optional<char32_t> letter_with_accent(char32_t letter, char32_t combining_accent) {
    for (const AccentedLetter& accented : kAccentedLetters)
        if (static_cast<char32_t>(accented.letter) == letter && accented.accent == combining_accent)
            return accented.made;
    return std::nullopt;
}

// The size of the character picks one to four bytes; the first byte tells the length and each
// later one carries six bits. U+00E9 becomes C3 A9, and U+2502 becomes E2 94 82.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Where the first byte of 0x80 and above is from `from` on (text.size() when
// there is none), eight bytes at a time: most printed text is plain ASCII.
size_t first_high_byte(std::string_view text, size_t from) {
    size_t i = from;
    // The bound keeps each eight-byte load inside the text. A hit tells only that some byte of the
    // word is high; the loop after this one finds which, and also walks the last bytes that fill
    // no whole word.
    for (; i + 8 <= text.size(); i += 8)
        if ((byte_words::load(text.data() + i) & byte_words::kHighBits) != 0) break;
    while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view text) {
    // Everything before ascii_from is already in out. For the bytes 61 82 62, the loop appends "a"
    // and the two bytes of "é" and sets ascii_from to 2; the next search finds nothing, and the
    // last append adds "b".
    size_t ascii_from = 0;
    for (size_t i = first_high_byte(text, 0); i < text.size(); i = first_high_byte(text, ascii_from)) {
        // Empty when two high bytes stand side by side.
        out.append(text.substr(ascii_from, i - ascii_from));
        append_utf8(out, cp437_glyph(static_cast<uint8_t>(text[i])));
        ascii_from = i + 1;
    }
    // ascii_from is at most text.size(), so substr cannot throw; it gives an empty run when the
    // text ends in a high byte.
    out.append(text.substr(ascii_from));
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    // A lower bound only, since high bytes grow to two or three bytes.
    out.reserve(text.size());
    append_cp437_as_utf8(out, text);
    return out;
}

std::optional<std::string> utf8_to_cp437(std::string_view text) {
    std::string out;
    // Enough for the whole result: each character read adds at most one byte.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out += text[i++];
            continue;
        }
        // The first byte tells the length of the sequence. 80 to BF can only continue one, so they
        // get 0 and the text is refused.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below could
        // read past it.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) return std::nullopt;
        // Keeps the data bits of the first byte: masks 1F, 0F and 07 for lengths 2, 3 and 4. For
        // C3 A9, C3 leaves 3, and adding the six bits of A9 gives E9.
        char32_t c = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Advanced before the accent step, whose continue would otherwise read the same character
        // again.
        i += static_cast<size_t>(length);
        if (!out.empty()) {
            if (const auto accented = letter_with_accent(static_cast<uint8_t>(out.back()), c)) {
                // The accent replaces the letter already written: "e" followed by U+0301 leaves
                // the single byte 82.
                out.back() = static_cast<char>(*cp437_high_byte_for(*accented));
                continue;
            }
        }
        // An accent that joined no letter also arrives here; the table holds no combining accents,
        // so the whole text is refused.
        const std::optional<uint8_t> byte = cp437_high_byte_for(c);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace orviks
