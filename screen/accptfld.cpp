// The field input editor. The field is shown in the edit attribute (black on
// light grey) and edited in overtype, one current position under the cursor;
// the key that ends the edit is handed back in the descriptor's exit key. A
// numeric field accepts only digits, blanks and (with decimals) the point, and
// is normalised when the edit ends, by any key; it is then shown without its
// leading zeros and handed back with them.
#include "screen/accptfld.h"

#include <algorithm>

#include "screen/attribute.h"
#include "screen/keys.h"
#include "screen/numeric_field.h"

namespace orviks {

namespace {

constexpr uint8_t kEditAttribute = swap_colours(kNormalAttribute);  // 70 hexadecimal

// A key as the editor reads it: an ordinary character code, or the scan code
// of an extended key.
struct Key {
    bool extended;
    int code;
};

bool is_printable(int code) { return code >= 32 && code <= 126; }

bool is_accepted(Key key) {
    if (key.extended) {
        switch (key.code) {
        case keys::kCtrl2:
        case keys::kShiftTab:
        case keys::kUp:
        case keys::kLeft:
        case keys::kRight:
        case keys::kDown:
            return true;
        default:
            return key.code >= keys::kF1 && key.code <= keys::kF10;
        }
    }
    return is_printable(key.code) || key.code == keys::kEsc || key.code == keys::kEnter ||
           key.code == keys::kTab || key.code == keys::kBackspace;
}

// Reads keys until one the editor acts on; every other key is dropped without
// any effect.
Key read_accepted_key(Console& console) {
    for (;;) {
        const int code = console.read_key();
        const Key key = code == keys::kExtended ? Key{true, console.read_key()} : Key{false, code};
        if (is_accepted(key)) return key;
    }
}

// Where the field stands: its first cell and the number of positions edited.
// A request beyond the documented limits (row or column outside the screen, a
// length of 0, above 80 or running past the last cell) is brought onto the
// screen: row and column into range, the length cut to the cells left.
struct FieldPlace {
    int first_cell;
    int length;

    static FieldPlace of(const FieldDescriptor& descriptor) {
        const int row = std::clamp(descriptor.row_number(), 1, kScreenRows);
        const int column = std::clamp(descriptor.column_number(), 1, kScreenColumns);
        const int first_cell = (row - 1) * kScreenColumns + column;
        const int cells_left = kScreenCells - first_cell + 1;
        const int length = std::clamp(descriptor.length_number(), 1,
                                      std::min(FieldRequest::kTextLength, cells_left));
        return FieldPlace{first_cell, length};
    }

    // Puts the cursor on a text position (from 1); a field wraps at column 80.
    void put_cursor_on(Console& console, int position) const {
        const int cell = first_cell + position - 1;
        console.set_cursor((cell - 1) / kScreenColumns + 1, (cell - 1) % kScreenColumns + 1);
    }
};

// Writes characters 1 to length one by one at the cursor, from the field's
// first cell; the cursor ends just after the field's last character.
void show_field(Console& console, const char* characters, const FieldPlace& place,
                uint8_t attribute) {
    place.put_cursor_on(console, 1);
    for (int i = 0; i < place.length; ++i)
        console.put_at_cursor(static_cast<uint8_t>(characters[i]), attribute);
}

// Shows a number without its leading zeros. The zero pass before it stops at a
// blank, and close-up leaves position 1 as it was, so a value such as " 001"
// would still show "001"; it is handed back as "0001", and is shown as "   1":
// every leading '0' or blank shows as a blank.
void show_number(Console& console, const FieldRequest& request, const FieldPlace& place) {
    char shown[FieldRequest::kTextLength];
    std::copy_n(request.text, place.length, shown);
    for (int i = 0; i < place.length && (shown[i] == '0' || shown[i] == ' '); ++i) shown[i] = ' ';
    show_field(console, shown, place, kNormalAttribute);
}

// The typing keys of a field: every printable character, or for a numeric
// field the digits, the space and (with decimals) the point.
bool is_typing_key(int code, bool numeric, int decimal_places) {
    if (!numeric) return true;
    if (code >= '0' && code <= '9') return true;
    if (code == ' ') return true;
    return code == '.' && decimal_places > 0;
}

// Takes keys until one ends the edit and returns that key's code.
int edit(Console& console, FieldRequest& request, const FieldPlace& place, bool numeric,
         int decimal_places, bool auto_skip) {
    int position = 1;
    place.put_cursor_on(console, position);
    for (;;) {
        const Key key = read_accepted_key(console);
        if (!key.extended && is_printable(key.code)) {
            if (!is_typing_key(key.code, numeric, decimal_places)) continue;
            const auto character = static_cast<uint8_t>(key.code);
            console.put_at_cursor(character, kEditAttribute);
            request.text[position - 1] = static_cast<char>(character);
            if (position < place.length) {
                ++position;
            } else if (auto_skip) {
                return keys::kFieldFilled;
            }
            place.put_cursor_on(console, position);
        } else if ((!key.extended && key.code == keys::kBackspace) ||
                   (key.extended && key.code == keys::kLeft)) {
            if (position > 1) place.put_cursor_on(console, --position);
        } else if (key.extended && key.code == keys::kRight) {
            if (position < place.length) place.put_cursor_on(console, ++position);
        } else {
            return key.code;  // every other accepted key ends the edit
        }
    }
}

}  // namespace

void ACCPTFLD(Console& console, FieldRequest& request) {
    FieldDescriptor& descriptor = request.descriptor;
    const FieldPlace place = FieldPlace::of(descriptor);
    const bool numeric = descriptor.is_numeric();
    const int decimal_places = std::min(descriptor.decimal_count(), place.length - 1);

    show_field(console, request.text, place, kEditAttribute);
    const int exit_code =
        edit(console, request, place, numeric, decimal_places, descriptor.is_auto_skip());
    if (numeric) normalise_number(request.text, place.length, decimal_places);
    descriptor.exit_key = static_cast<uint8_t>(exit_code);

    if (descriptor.is_alphanumeric()) {
        show_field(console, request.text, place, kNormalAttribute);
        return;
    }
    // A numeric field, or one of another type: shown without its leading
    // zeros, handed back with them.
    blank_leading_zeros(request.text);
    show_number(console, request, place);
    zero_leading_blanks(request.text);
}

}  // namespace orviks
