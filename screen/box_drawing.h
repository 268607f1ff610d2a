// The code page 437 box-drawing bytes the screens draw their frame and menu
// boxes with: single lines, corners and the tees where a rule meets a side.
#pragma once

#include <cstdint>

namespace orviks::box {

inline constexpr uint8_t kTopLeft = 0xDA;
inline constexpr uint8_t kTopRight = 0xBF;
inline constexpr uint8_t kBottomLeft = 0xC0;
inline constexpr uint8_t kBottomRight = 0xD9;
inline constexpr uint8_t kHorizontal = 0xC4;
inline constexpr uint8_t kVertical = 0xB3;
inline constexpr uint8_t kTeeLeft = 0xC3;   // a rule leaving the left side
inline constexpr uint8_t kTeeRight = 0xB4;  // a rule reaching the right side

}  // namespace orviks::box
