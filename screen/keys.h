// Keyboard codes. An ordinary key reads as its character code; a key of the
// extended set reads as 0 and then, on the next read, as its scan code.
#pragma once

namespace orviks::keys {

// Ordinary codes. Codes 32 to 126 and 128 to 255 are characters: the printable
// ASCII and the code page 437 bytes beyond it.
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlU = 21;
inline constexpr int kEsc = 27;

// The first read of an extended key.
inline constexpr int kExtended = 0;

// Scan codes of the extended keys.
inline constexpr int kCtrl2 = 3;  // Ctrl+2, the NUL key
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59;
inline constexpr int kF2 = 60;
inline constexpr int kF3 = 61;
inline constexpr int kF4 = 62;
inline constexpr int kF5 = 63;
inline constexpr int kF6 = 64;
inline constexpr int kF7 = 65;
inline constexpr int kF8 = 66;
inline constexpr int kF9 = 67;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;

// Exit code of a field filled with auto-skip on (the same value as Ctrl+2).
inline constexpr int kFieldFilled = 3;

}  // namespace orviks::keys
