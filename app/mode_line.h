// The mode line of the activity form on row 24 (the mode's name and its key
// help), which the form's checks and the maintenance modes both show, and
// the one wait for a key that Display, Delete mode and the inquiry lists use.
#pragma once

#include "app/app.h"

namespace orviks {

// Blanks row 24 and shows the mode name and key help of app.form_mode.
void show_mode_line(App& app);
// Waits for one key: its character code, or 0 for an extended key, whose scan
// code the next call returns.
int read_key(App& app);

}  // namespace orviks
