// Add, Display, Change and Delete modes of the activity form: what is read,
// written, rewritten or deleted.
#pragma once

#include "app/app.h"

namespace orviks {

// Add mode; returns when the user leaves it with Esc.
void add_activities(App& app);
// Display mode (with Change and Delete mode inside it), given a direction:
// forward reads next, backward reads previous, stay first shows the working
// record as it is (an activity picked in an inquiry). Returns on Esc, or once
// both ends of the file have been met in this visit.
void browse_activities(App& app, Direction direction);

}  // namespace orviks
