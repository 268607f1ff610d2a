// Texts between code page 437 and UTF-8: every byte there and back, the
// characters the code page lacks, letters followed by combining accents, and
// bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/cp437.h"

namespace orviks {
namespace {

TEST(Cp437Text, EveryByteFromEightyUpGoesToUtf8AndBack) {
    std::string all;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        if (byte != 0x7F) all += static_cast<char>(byte);
    const std::string utf8 = cp437_to_utf8(all);
    EXPECT_EQ(utf8_to_cp437(utf8), std::optional<std::string>(all));
}

TEST(Cp437Text, KnownWordsAndRefusals) {
    EXPECT_EQ(cp437_to_utf8("M\x81ller Caf\x82 Espa\xA4" "a \x9C" "5"), "Müller Café España £5");
    EXPECT_EQ(utf8_to_cp437("Müller Café España £5"),
              std::optional<std::string>("M\x81ller Caf\x82 Espa\xA4" "a \x9C" "5"));
    EXPECT_EQ(cp437_to_utf8("\x1B[2J\r\n"), "\x1B[2J\r\n") << "ASCII, control bytes too, stays as it is";
    for (const char* refused : {"5 €", "😀", "\xC3", "\xE2\x82", "\x80", "\xFF\xFE", "☺"})
        EXPECT_EQ(utf8_to_cp437(refused), std::nullopt) << refused;
}

// Text in decomposed form: a letter, then its combining accent.
TEST(Cp437Text, ALetterAndItsCombiningAccentAreTheCodePagesLetter) {
    EXPECT_EQ(utf8_to_cp437("Mu\u0308ller Cafe\u0301 Espan\u0303a Franc\u0327ois A\u030Angstr\u00F6m"),
              std::optional<std::string>("M\x81ller Caf\x82 Espa\xA4" "a Fran\x87ois \x8F" "ngstr\x94m"));
    EXPECT_EQ(letter_with_accent(U'E', 0x0301), std::optional<char32_t>(U'\u00C9'));
    EXPECT_EQ(letter_with_accent(U'y', 0x0308), std::optional<char32_t>(U'\u00FF'));
    // Pairs the code page holds no letter for, and an accent with nothing before it.
    for (const char* refused : {"n\u0301", "E\u0308", "e\u0301\u0301", "\u0301e", "5\u0303"})
        EXPECT_EQ(utf8_to_cp437(refused), std::nullopt) << refused;
    EXPECT_EQ(letter_with_accent(U'\u00E9', 0x0301), std::nullopt) << "a letter with an accent already";
}

}  // namespace
}  // namespace orviks
