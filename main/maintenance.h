// Add, Display, Change and Delete modes of the activity form.
#pragma once

#include "main/app.h"

namespace orviks {

// Add mode; returns when the user leaves it with Esc.
void add_activities(App& app);
// Display mode (with Change and Delete mode inside it), given a direction.
void browse_activities(App& app, Direction direction);

}  // namespace orviks
