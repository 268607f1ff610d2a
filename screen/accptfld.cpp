// The field input editor. The field is shown in the edit attribute (black on
// light grey) and edited in overtype, one current position under the cursor;
// Delete closes up the text after the cursor, Ctrl+U blanks the field, Home
// and End go to its first position and after its last character. The key that
// ends the edit is handed back in the descriptor's exit key. A text field
// takes every character, the code page bytes 128-255 too; a numeric field
// accepts only digits, blanks and (with decimals) the point, and is normalised
// when the edit ends, by any key; it is then shown without its leading zeros
// and handed back with them.
#include "screen/accptfld.h"

#include <algorithm>

#include "base/text.h"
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

    bool is(int ordinary_code) const { return !extended && code == ordinary_code; }
    bool is_extended(int scan_code) const { return extended && code == scan_code; }
};

// The characters: printable ASCII and the code page bytes 128 to 255 (accented
// letters, currency signs, Greek letters, box and block glyphs). 127 is none.
bool is_character(int code) { return (code >= 32 && code <= 126) || (code >= 128 && code <= 255); }

bool is_accepted(Key key) {
    if (key.extended) {
        switch (key.code) {
        case keys::kCtrl2:
        case keys::kShiftTab:
        case keys::kUp:
        case keys::kLeft:
        case keys::kRight:
        case keys::kDown:
        case keys::kHome:
        case keys::kEnd:
        case keys::kDelete:
            return true;
        default:
            return key.code >= keys::kF1 && key.code <= keys::kF10;
        }
    }
    return is_character(key.code) || key.code == keys::kEsc || key.code == keys::kEnter ||
           key.code == keys::kTab || key.code == keys::kBackspace || key.code == keys::kCtrlU;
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

// The typing keys of a field: every character, or for a numeric field the
// digits, the space and (with decimals) the point.
bool is_typing_key(int code, bool numeric, int decimal_places) {
    if (!numeric) return true;
    if (code < 128 && is_digit(static_cast<char>(code))) return true;
    if (code == ' ') return true;
    return code == '.' && decimal_places > 0;
}

// An edit under way: the field's text, its place and the current position.
class FieldEdit {
public:
    FieldEdit(Console& console, char* text, const FieldPlace& place)
        : console_(console), text_(text), place_(place) {
        move_to(1);
    }

    int position() const { return position_; }
    int length() const { return place_.length; }

    void move_to(int position) {
        position_ = position;
        place_.put_cursor_on(console_, position_);
    }

    // Writes a character at the cursor and stores it at the current position;
    // the cursor is then one column on, the position unchanged.
    void put(uint8_t character) {
        console_.put_at_cursor(character, kEditAttribute);
        text_[position_ - 1] = static_cast<char>(character);
    }

    // Removes the character at the current position: those after it move one
    // place left and a blank comes in at the last position.
    void delete_character() {
        std::copy(text_ + position_, text_ + length(), text_ + position_ - 1);
        text_[length() - 1] = ' ';
        show_from(position_);
    }

    // Blanks every position of the field and goes to the first.
    void blank_field() {
        std::fill_n(text_, length(), ' ');
        position_ = 1;
        show_from(1);
    }

    // The position after the last non-blank one: the last position when the
    // field is full, the first when it is blank.
    int end_position() const {
        int last = length();
        while (last > 0 && text_[last - 1] == ' ') --last;
        return std::min(last + 1, length());
    }

private:
    // Shows the positions from `first` to the end in the edit attribute, then
    // puts the cursor back on the current position.
    void show_from(int first) {
        place_.put_cursor_on(console_, first);
        for (int position = first; position <= length(); ++position)
            console_.put_at_cursor(static_cast<uint8_t>(text_[position - 1]), kEditAttribute);
        place_.put_cursor_on(console_, position_);
    }

    Console& console_;
    char* text_;
    const FieldPlace& place_;
    int position_ = 1;
};

// Acts on a key that moves over or changes the field without ending the edit;
// false for any other key.
bool move_or_change(FieldEdit& field, Key key) {
    if (key.is(keys::kBackspace) || key.is_extended(keys::kLeft)) {
        if (field.position() > 1) field.move_to(field.position() - 1);
    } else if (key.is_extended(keys::kRight)) {
        if (field.position() < field.length()) field.move_to(field.position() + 1);
    } else if (key.is_extended(keys::kHome)) {
        field.move_to(1);
    } else if (key.is_extended(keys::kEnd)) {
        field.move_to(field.end_position());
    } else if (key.is_extended(keys::kDelete)) {
        field.delete_character();
    } else if (key.is(keys::kCtrlU)) {
        field.blank_field();
    } else {
        return false;
    }
    return true;
}

// Takes keys until one ends the edit and returns that key's code.
int edit(Console& console, FieldRequest& request, const FieldPlace& place, bool numeric,
         int decimal_places, bool auto_skip) {
    FieldEdit field(console, request.text, place);
    for (;;) {
        const Key key = read_accepted_key(console);
        if (!key.extended && is_character(key.code)) {
            if (!is_typing_key(key.code, numeric, decimal_places)) continue;
            field.put(static_cast<uint8_t>(key.code));
            if (field.position() < place.length) {
                field.move_to(field.position() + 1);
            } else if (auto_skip) {
                return keys::kFieldFilled;
            } else {
                field.move_to(field.position());
            }
        } else if (!move_or_change(field, key)) {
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
