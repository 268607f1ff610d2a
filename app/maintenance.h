// Add, Display, Change and Delete modes of the activity form: what is read,
// written, rewritten or deleted, and the mode line on row 24.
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

// Blanks row 24 and shows the mode name and key help of app.form_mode.
void show_mode_line(App& app);
// Waits for one key: its character code, or 0 for an extended key, whose scan
// code the next call returns.
int read_key(App& app);

}  // namespace orviks
