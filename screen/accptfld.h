// ACCPTFLD, the field input editor: shows a field in the edit attribute, takes
// keys until the user leaves it, normalises a numeric field, shows the result
// in the normal attribute and hands back the edited text and the exit key.
#pragma once

#include "screen/console.h"
#include "screen/field_request.h"

namespace orviks {

// Edits the request in place: on return `text` holds the edited value and
// `descriptor.exit_key` the code of the key that ended the edit.
void ACCPTFLD(Console& console, FieldRequest& request);

}  // namespace orviks
