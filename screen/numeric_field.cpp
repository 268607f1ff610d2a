// The normalisation of numeric fields and the leading-zero passes. The steps
// work on text positions counted from 1, as the field editor counts them.
#include "screen/numeric_field.h"

#include <algorithm>

namespace orviks {

namespace {

// The first `length` positions of a field's text, counted from 1.
class NumberPositions {
public:
    NumberPositions(FieldText text, int length) : text_(text), length_(length) {}

    char& at(int position) { return text_[static_cast<size_t>(position - 1)]; }
    int length() const { return length_; }

    // Moves positions 1 to last - 1 one place right (into 2 to last) and puts
    // '0' into position 1; the character at `last` is lost.
    void shift_right(int last) {
        std::copy_backward(&at(1), &at(last), &at(last) + 1);
        at(1) = '0';
    }

    // Moves positions 2 to length one place left and puts `fill` into the last
    // position; the character at position 1 is lost.
    void shift_left(char fill) {
        std::copy(&at(2), &at(length_) + 1, &at(1));
        at(length_) = fill;
    }

    // For each position from the last down to 2: while it holds a space, moves
    // everything before it one place right with '0' coming in at position 1.
    // Positions 2 to length then hold no space.
    void close_up() {
        for (int position = length_; position >= 2; --position)
            while (at(position) == ' ') shift_right(position);
    }

    int point_count() {
        int count = 0;
        for (int position = 1; position <= length_; ++position)
            if (at(position) == '.') ++count;
        return count;
    }

    // The position of the leftmost point; 0 when there is none.
    int first_point() {
        for (int position = 1; position <= length_; ++position)
            if (at(position) == '.') return position;
        return 0;
    }

private:
    FieldText text_;
    int length_;
};

void normalise_whole_number(FieldText text, NumberPositions& number) {
    std::replace(text.begin(), text.end(), '.', ' ');
    number.close_up();
}

void normalise_decimal_number(NumberPositions& number, int decimal_places) {
    const int length = number.length();

    // Leading blanks become zeros, then the value is closed up to the right.
    for (int position = 1; position <= length && number.at(position) == ' '; ++position)
        number.at(position) = '0';
    number.close_up();

    // One point at most: surplus points are dropped from the left.
    while (number.point_count() > 1) {
        number.at(number.first_point()) = ' ';
        number.close_up();
    }
    // A value typed without a point has it put after its last digit.
    if (number.point_count() == 0) number.shift_left('.');

    // Align to decimal_places digits after the point: missing decimals are
    // filled in with '0' from the right, surplus ones dropped from the right.
    // With decimal_places below length the point is never pushed out.
    for (;;) {
        const int after_point = length - number.first_point();
        if (after_point == decimal_places) break;
        if (after_point < decimal_places) {
            number.shift_left('0');
        } else {
            number.at(length) = ' ';
            do number.shift_right(length);
            while (number.at(length) == ' ');
        }
    }
    number.close_up();
}

}  // namespace

void normalise_number(FieldText text, int length, int decimal_places) {
    length = std::clamp(length, 1, FieldRequest::kTextLength);
    decimal_places = std::clamp(decimal_places, 0, length - 1);
    NumberPositions number(text, length);
    if (decimal_places == 0)
        normalise_whole_number(text, number);
    else
        normalise_decimal_number(number, decimal_places);
}

void blank_leading_zeros(FieldText text) {
    for (char& character : text) {
        if (character != '0') break;
        character = ' ';
    }
}

void zero_leading_blanks(FieldText text) {
    for (char& character : text) {
        if (character != ' ') break;
        character = '0';
    }
}

}  // namespace orviks
