// How a PC attribute byte looks on a curses terminal: the curses colours of
// foreground and background, and the bold, blink and reverse video flags, for
// a terminal of 16 colours, of 8, or without colour.
#pragma once

#include <cstdint>

namespace orviks {

enum class ColourDepth { none, eight, sixteen };

struct CursesLook {
    int foreground = 7;  // curses colour number, 0-15 (8-15 only with sixteen colours)
    int background = 0;  // curses colour number, 0-7
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CursesLook&) const = default;
};

// The PC colour bits run blue (1), green (2), red (4) from the lowest; curses
// numbers red 1, green 2, blue 4. Turns a PC colour 0-7 into the curses one.
constexpr int curses_colour(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Foreground from bits 2-0 and background from bits 6-4; the intensity bit
// (3) is the bright foreground, colour + 8 with sixteen colours and bold with
// eight; bit 7 is blink. Without colour, a light background (bits 6-4 not all
// zero) is reverse video and intensity is bold; the colours are then unused.
CursesLook curses_look(uint8_t attribute, ColourDepth depth);

}  // namespace orviks
