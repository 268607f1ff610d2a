// The field request: the 94-byte block handed to the field display (DISPFLD)
// and the field input editor (ACCPTFLD). A 14-byte ASCII descriptor (row,
// column, length, four attribute flags, three editor options and the exit key)
// is followed by 80 bytes of text, of which the first `length` are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"

namespace orviks {

struct FieldDescriptor {
    char row[2];             // "01"-"25"
    char column[2];          // "01"-"80"
    char length[2];          // "01"-"80"
    char reverse;            // '0' off, any other on
    char bold;
    char blink;
    char bell;
    char auto_skip;          // editor: leave the field when its last position is typed
    char field_type;         // editor: '0' numeric, '1' alphanumeric
    char decimal_places;     // editor: '0'-'9'
    uint8_t exit_key;        // editor: the code of the key that ended the edit

    int row_number() const { return two_digits(row); }
    int column_number() const { return two_digits(column); }
    int length_number() const { return two_digits(length); }
    bool is_reverse() const { return reverse != '0'; }
    bool is_bold() const { return bold != '0'; }
    bool is_blink() const { return blink != '0'; }
    bool is_bell() const { return bell != '0'; }
    bool is_auto_skip() const { return auto_skip != '0'; }
    bool is_numeric() const { return field_type == '0'; }       // editing rule
    bool is_alphanumeric() const { return field_type == '1'; }  // redisplay rule
    int decimal_count() const { return is_digit(decimal_places) ? decimal_places - '0' : 0; }

    // Writes the first 10 characters (a display descriptor) and leaves the four
    // editor positions as they are.
    void set_display(std::string_view ten_characters);
    // Writes the first 13 characters (an input descriptor); exit_key is kept.
    void set_input(std::string_view thirteen_characters);

private:
    static int two_digits(const char* digits);
};

struct FieldRequest {
    static constexpr int kTextLength = 80;

    FieldDescriptor descriptor;
    char text[kTextLength];

    // Puts a value at the start of the text; the rest of the text is left as it is.
    void set_text(std::string_view value);
    // Blanks the whole text and puts a value at its start.
    void set_blank_text(std::string_view value = {});
    std::string text_of(int length) const { return std::string(text, static_cast<size_t>(length)); }
    std::string field_text() const { return text_of(descriptor.length_number()); }
};

static_assert(sizeof(FieldDescriptor) == 14, "the field descriptor is 14 bytes");
static_assert(sizeof(FieldRequest) == 94, "the field request is 94 bytes");
static_assert(offsetof(FieldDescriptor, reverse) == 6);
static_assert(offsetof(FieldDescriptor, auto_skip) == 10);
static_assert(offsetof(FieldDescriptor, exit_key) == 13);
static_assert(offsetof(FieldRequest, text) == 14);

}  // namespace orviks
