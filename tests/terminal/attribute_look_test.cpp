// The PC attribute byte as curses colours and flags, for terminals of 16
// colours, of 8 and without colour.
#include "terminal/attribute_look.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace orviks {
namespace {

// curses numbers red 1 and blue 4 where the PC has blue 1 and red 4, so bits 0 and 2 trade places
// and green stays put: PC 3 (binary 011) becomes 6 (110), cyan. The values 0, 2, 5 and 7 read the
// same in both orders, so only 1, 3, 4 and 6 can show a missing swap.
TEST(CursesColour, PcColourBitsRunTheOtherWay) {
    // PC: blue 1, green 2, cyan 3, red 4, magenta 5, brown 6, light grey 7.
    EXPECT_EQ(curses_colour(0), COLOR_BLACK);
    EXPECT_EQ(curses_colour(1), COLOR_BLUE);
    EXPECT_EQ(curses_colour(2), COLOR_GREEN);
    EXPECT_EQ(curses_colour(3), COLOR_CYAN);
    EXPECT_EQ(curses_colour(4), COLOR_RED);
    EXPECT_EQ(curses_colour(5), COLOR_MAGENTA);
    EXPECT_EQ(curses_colour(6), COLOR_YELLOW);
    EXPECT_EQ(curses_colour(7), COLOR_WHITE);
}

struct LookCase {
    uint8_t attribute;
    ColourDepth depth;
    CursesLook look;  // foreground, background, bold, blink, reverse
};

// Bits 0-2 of the byte are the foreground, bit 3 intensity, bits 4-6 the background and bit 7
// blink. So 0x1E is background 1 (blue) and foreground 6 (yellow) with intensity: with sixteen
// colours that gives COLOR_YELLOW + 8 and no bold, with eight plain COLOR_YELLOW and bold.
TEST(CursesLook, AttributesOfTheScreens) {
    constexpr auto k16 = ColourDepth::sixteen;
    constexpr auto k8 = ColourDepth::eight;
    const LookCase cases[] = {
        // The field display's attributes with sixteen colours.
        {0x07, k16, {COLOR_WHITE, COLOR_BLACK, false, false, false}},
        {0x70, k16, {COLOR_BLACK, COLOR_WHITE, false, false, false}},
        {0x0F, k16, {COLOR_WHITE + 8, COLOR_BLACK, false, false, false}},
        {0x78, k16, {COLOR_BLACK + 8, COLOR_WHITE, false, false, false}},
        {0x87, k16, {COLOR_WHITE, COLOR_BLACK, false, true, false}},
        {0xF0, k16, {COLOR_BLACK, COLOR_WHITE, false, true, false}},
        {0x8F, k16, {COLOR_WHITE + 8, COLOR_BLACK, false, true, false}},
        {0xF8, k16, {COLOR_BLACK + 8, COLOR_WHITE, false, true, false}},
        // Colours whose bits differ between the two orders.
        {0x1E, k16, {COLOR_YELLOW + 8, COLOR_BLUE, false, false, false}},
        {0x4C, k16, {COLOR_RED + 8, COLOR_RED, false, false, false}},
        {0x31, k16, {COLOR_BLUE, COLOR_CYAN, false, false, false}},
        // Eight colours: intensity is bold, the colour stays.
        {0x0F, k8, {COLOR_WHITE, COLOR_BLACK, true, false, false}},
        {0x78, k8, {COLOR_BLACK, COLOR_WHITE, true, false, false}},
        {0x1E, k8, {COLOR_YELLOW, COLOR_BLUE, true, false, false}},
        {0x87, k8, {COLOR_WHITE, COLOR_BLACK, false, true, false}},
    };
    // The int cast makes a failure print the attribute as a decimal number (0x1E as 30); a uint8_t
    // would be printed as a character.
    for (const LookCase& c : cases)
        EXPECT_EQ(curses_look(c.attribute, c.depth), c.look) << "attribute " << int(c.attribute);
}

// Any background other than black counts here, not just light grey: 0x10, black on blue, must be
// reversed too. Intensity and blink stay independent of that, so 0x78 is bold and reversed, and
// 0xF0 blinks and is reversed.
TEST(CursesLook, WithoutColourALightBackgroundIsReverseVideo) {
    const auto none = ColourDepth::none;
    // The colours of the look are left out of the cases, so this test holds only the three flags
    // to a value.
    struct Case {
        uint8_t attribute;
        bool bold, blink, reverse;
    };
    const Case cases[] = {
        {0x07, false, false, false}, {0x70, false, false, true}, {0x0F, true, false, false},
        {0x78, true, false, true},   {0x87, false, true, false}, {0xF0, false, true, true},
        {0x10, false, false, true},  {0x00, false, false, false},
    };
    for (const Case& c : cases) {
        const CursesLook look = curses_look(c.attribute, none);
        EXPECT_EQ(look.bold, c.bold) << "attribute " << int(c.attribute);
        EXPECT_EQ(look.blink, c.blink) << "attribute " << int(c.attribute);
        EXPECT_EQ(look.reverse, c.reverse) << "attribute " << int(c.attribute);
    }
}

TEST(CursesLook, EveryAttributeStaysWithinTheColoursAndPairs) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int attribute = 0; attribute < 256; ++attribute) {
        const auto a = static_cast<uint8_t>(attribute);
        const CursesLook sixteen = curses_look(a, ColourDepth::sixteen);
        const CursesLook eight = curses_look(a, ColourDepth::eight);
        EXPECT_TRUE(sixteen.foreground >= 0 && sixteen.foreground < 16);
        EXPECT_TRUE(eight.foreground >= 0 && eight.foreground < 8);
        // Bit 7 means blink and not a bright background, so the background stays below 8 even
        // where the foreground reaches 15.
        EXPECT_TRUE(sixteen.background >= 0 && sixteen.background < 8);
        // eight.bold is not in this list because intensity sets it, as for 0x0F; with sixteen
        // colours intensity is already in the foreground number.
        EXPECT_FALSE(sixteen.bold || sixteen.reverse || eight.reverse);
    }
}

}  // namespace
}  // namespace orviks
