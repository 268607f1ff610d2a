// The numeric field rules of the field input editor: the normalisation of a
// numeric field's text when its edit ends, and the two passes that show a
// number without its leading zeros and hand it back with them.
#pragma once

#include <span>

#include "screen/field_request.h"

namespace orviks {

// The whole 80-character text of a field request.
using FieldText = std::span<char, FieldRequest::kTextLength>;

// Normalises the first `length` positions of a numeric field's text: the
// value comes out right-aligned with leading '0's and, for decimal_places
// above 0, with exactly one point followed by decimal_places digits. Digits
// that do not fit are dropped, surplus decimals from the right and surplus
// leading digits from the left. For whole numbers every point of the
// 80-character text is first made a space. A length outside 1-80 is brought
// into it, and decimal_places into 0 to length - 1.
void normalise_number(FieldText text, int length, int decimal_places);

// From the first position on, changes each '0' to a space, stopping at the
// first character that is not '0' (it may run past the field, over the whole
// text).
void blank_leading_zeros(FieldText text);

// From the first position on, changes each space to '0', stopping at the first
// character that is not a space (it too may run over the whole text).
void zero_leading_blanks(FieldText text);

}  // namespace orviks
