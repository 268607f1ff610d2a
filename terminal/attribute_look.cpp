// The PC attribute byte turned into curses colours and flags.
#include "terminal/attribute_look.h"

#include "screen/attribute.h"

namespace orviks {

// Splits a PC attribute byte into curses colours and flags. Blink is set before the colourless
// case returns early, so it is reported at every depth.
CursesLook curses_look(uint8_t attribute, ColourDepth depth) {
    const bool intense = (attribute & kIntensityBit) != 0;
    const int pc_background = (attribute >> 4) & 0x07;
    CursesLook look;
    look.blink = (attribute & kBlinkBit) != 0;
    if (depth == ColourDepth::none) {
        look.reverse = pc_background != 0;
        look.bold = intense;
        return look;
    }
    look.foreground = curses_colour(attribute & 0x07);
    look.background = curses_colour(pc_background);
    // With attribute 1E hexadecimal, foreground 6 maps to 3: it ends as 11 with sixteen colours,
    // as bold 3 with eight.
    if (intense) {
        if (depth == ColourDepth::sixteen)
            look.foreground += 8;
        else
            look.bold = true;
    }
    return look;
}

}  // namespace orviks
