// The PC text attribute byte: bit 7 blink, bits 6-4 background (red, green,
// blue), bit 3 intensity, bits 2-0 foreground.
#pragma once

#include <cstdint>

namespace orviks {

inline constexpr uint8_t kNormalAttribute = 0x07;  // light grey on black
inline constexpr uint8_t kBlinkBit = 0x80;
inline constexpr uint8_t kIntensityBit = 0x08;

// Exchanges the background bits 6-4 with the foreground bits 2-0; bits 7 and 3
// stay where they are. This is reverse video, and the menu highlight bar.
constexpr uint8_t swap_colours(uint8_t attribute) {
    return static_cast<uint8_t>((attribute & 0x88) | ((attribute & 0x07) << 4) |
                                ((attribute >> 4) & 0x07));
}

}  // namespace orviks
