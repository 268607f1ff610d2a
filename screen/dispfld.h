// DISPFLD, the field display: shows the first `length` characters of a field
// request's text at its row and column, in the attribute its four flags make
// from the normal attribute. Everything on the screen but the menu boxes is
// shown this way.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "screen/field_request.h"

namespace orviks {

// The attribute of a display descriptor: the normal attribute, reversed, with
// intensity and with blink as its flags say.
uint8_t field_attribute(const FieldDescriptor& descriptor);

// Shows the field. The request is not changed and the cursor is not moved.
void DISPFLD(Console& console, const FieldRequest& request);

}  // namespace orviks
