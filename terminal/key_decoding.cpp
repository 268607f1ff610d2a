// The PC key codes of terminal keys.
#include "terminal/key_decoding.h"

#include <curses.h>

#include <array>
#include <utility>

#include "screen/keys.h"
#include "terminal/cp437_narrow.h"

namespace orviks {

namespace {

// Turns function keys, typed characters and escape sequences into PC key codes, an empty result
// meaning no key. The functions keep no state between calls, so the bytes after an Esc must be
// gathered outside, with escape_sequence_complete telling when decode_escape_sequence has the
// whole text to match.
PcCodes extended(int scan_code) { return {keys::kExtended, scan_code}; }

// Sequences are stored without their leading Esc, the form in which decode_escape_sequence
// compares them.
struct SequenceKey {
    std::string_view sequence;
    int scan_code;  // extended key; 0 for the Enter key
};

// The sequences that terminals of the supported kinds send for the PC keys.
constexpr std::array kEscapeSequences = {
    SequenceKey{"OM", 0},  // keypad Enter in application mode
    SequenceKey{"[Z", keys::kShiftTab},
    SequenceKey{"OP", keys::kF1},        SequenceKey{"OQ", keys::kF2},
    SequenceKey{"OR", keys::kF3},        SequenceKey{"OS", keys::kF4},
    SequenceKey{"[11~", keys::kF1},      SequenceKey{"[12~", keys::kF2},
    SequenceKey{"[13~", keys::kF3},      SequenceKey{"[14~", keys::kF4},
    SequenceKey{"[15~", keys::kF5},      SequenceKey{"[17~", keys::kF6},
    SequenceKey{"[18~", keys::kF7},      SequenceKey{"[19~", keys::kF8},
    SequenceKey{"[20~", keys::kF9},      SequenceKey{"[21~", keys::kF10},
    SequenceKey{"[[A", keys::kF1},       SequenceKey{"[[B", keys::kF2},
    SequenceKey{"[[C", keys::kF3},       SequenceKey{"[[D", keys::kF4},
    SequenceKey{"[[E", keys::kF5},
    SequenceKey{"[A", keys::kUp},        SequenceKey{"OA", keys::kUp},
    SequenceKey{"[B", keys::kDown},      SequenceKey{"OB", keys::kDown},
    SequenceKey{"[C", keys::kRight},     SequenceKey{"OC", keys::kRight},
    SequenceKey{"[D", keys::kLeft},      SequenceKey{"OD", keys::kLeft},
    SequenceKey{"[H", keys::kHome},      SequenceKey{"OH", keys::kHome},
    SequenceKey{"[1~", keys::kHome},     SequenceKey{"[7~", keys::kHome},
    SequenceKey{"[F", keys::kEnd},       SequenceKey{"OF", keys::kEnd},
    SequenceKey{"[4~", keys::kEnd},      SequenceKey{"[8~", keys::kEnd},
    SequenceKey{"[2~", keys::kInsert},   SequenceKey{"[3~", keys::kDelete},
    SequenceKey{"[5~", keys::kPageUp},   SequenceKey{"[6~", keys::kPageDown},
};

}  // namespace

// The subtraction needs the scan codes of F1 to F10 to be consecutive: F10 gives kF1 + 9. F11 and
// above fall through to the empty default.
PcCodes decode_function_key(int curses_key) {
    if (curses_key >= KEY_F(1) && curses_key <= KEY_F(10))
        return extended(keys::kF1 + (curses_key - KEY_F(1)));
    switch (curses_key) {
    case KEY_UP: return extended(keys::kUp);
    case KEY_DOWN: return extended(keys::kDown);
    case KEY_LEFT: return extended(keys::kLeft);
    case KEY_RIGHT: return extended(keys::kRight);
    case KEY_BTAB: return extended(keys::kShiftTab);
    // KEY_A1, KEY_A3, KEY_C1 and KEY_C3 are the corner keys of the keypad.
    case KEY_HOME:
    case KEY_A1: return extended(keys::kHome);
    case KEY_END:
    case KEY_C1: return extended(keys::kEnd);
    case KEY_PPAGE:
    case KEY_A3: return extended(keys::kPageUp);
    case KEY_NPAGE:
    case KEY_C3: return extended(keys::kPageDown);
    case KEY_IC: return extended(keys::kInsert);
    case KEY_DC: return extended(keys::kDelete);
    case KEY_BACKSPACE: return {keys::kBackspace};
    case KEY_ENTER: return {keys::kEnter};
    default: return {};
    }
}

// NUL needs the two-code form, because a lone 0 would read as the start of an extended key.
PcCodes decode_character(char32_t character) {
    switch (character) {
    case 0: return extended(keys::kCtrl2);
    case 0x08:
    case 0x7F: return {keys::kBackspace};
    case '\n':
    case '\r': return {keys::kEnter};
    default: break;
    }
    // Remaining control codes pass here too, so Tab comes back as 9.
    if (character < 0x80) return {static_cast<int>(character)};
    if (auto byte = cp437_high_byte_for(character)) return {*byte};
    return {};
}

PcCodes decode_escape_sequence(std::string_view after_escape) {
    for (const SequenceKey& key : kEscapeSequences) {
        // Only a whole match counts: "[1;5A" is not taken for "[A" and yields no codes.
        if (key.sequence != after_escape) continue;
        // Passing the marker 0 to extended would give 0, 0 instead of Enter.
        if (key.scan_code == 0) return {keys::kEnter};
        return extended(key.scan_code);
    }
    return {};
}

// For F5 sent as "[15~", the answer is false for "[", "[1" and "[15", then true once "~" (7E)
// arrives.
bool escape_sequence_complete(std::string_view after_escape) {
    if (after_escape.empty()) return false;
    const char introducer = after_escape.front();
    if (introducer == 'O') return after_escape.size() >= 2;
    if (introducer != '[') return true;
    // A control sequence: parameters and intermediates, then a final byte
    // 40-7E hexadecimal. The console's own "[[A" form of F1 takes one more.
    std::string_view rest = after_escape.substr(1);
    // This test must precede the loop: the second "[" is 5B, itself in the final byte range, so
    // "[[A" would end early and leave its "A" over.
    if (!rest.empty() && rest.front() == '[') return rest.size() >= 2;
    for (char c : rest)
        if (c >= 0x40 && c <= 0x7E) return true;
    return false;
}

}  // namespace orviks
