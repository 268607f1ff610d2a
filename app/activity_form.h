// The activity form: one full screen that shows and edits the working
// activity record. It draws its heading and labels, shows every value, and
// runs the field-by-field input loop with its checks; it never touches the
// data file. The work area is blanked by clear_work_area (screen operations).
#pragma once

#include "app/app.h"

namespace orviks {

// Number of input fields of the form, in input order 1 to 40.
inline constexpr int kFormFieldCount = 40;

// Blanks the work area, then draws the heading and the labels; shows no value.
void draw_activity_form(App& app);

// Shows every value of the working record; leaves the cursor at row 24, column 79.
void show_activity_fields(App& app);

// Shows one field (1 to 40) of the working record with its display format. The
// frequency (7) is followed by its label and the day of month.
void show_activity_field(App& app, int field_number);

// Edits the working record in place, from field 1, until F10, F9 or Esc, and
// returns that key. Every typed value is in the working record on return.
int edit_activity_fields(App& app);

}  // namespace orviks
