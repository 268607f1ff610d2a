// The small screen operations of the main program, all made through the one
// shared field request: show a field, edit a field, blank the message line,
// the frame, the header line, the file-name line and the menu prompt.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace orviks {

// Hands the shared request to the field display, then blanks its text, so that
// a display whose text was not filled blanks its whole field.
void display_field(App& app);
// Writes a 10-character display descriptor and the text, then display_field.
void show_field(App& app, std::string_view display_descriptor, std::string_view text = {});
// Hands the shared request to the field editor; the text is not blanked.
void accept_field(App& app);
// Writes a 13-character input descriptor and the starting value (the rest of
// the text blank), runs accept_field and returns the exit key.
int edit_field(App& app, std::string_view input_descriptor, std::string_view value);

void reset_attribute_flags(App& app);
void clear_screen(App& app);
void clear_message_line(App& app);
void draw_frame(App& app);
void show_header(App& app);
// "File Name:" and the data file name in 40 places: a longer name is cut,
// its last place a mark that it goes on.
void show_file_name(App& app);
std::string shown_file_name(const std::string& name);
void show_select_prompt(App& app);
// Blanks the work area, rows 4 to 22 from column 2 to column 79.
void clear_work_area(App& app);
// Weekday number 1 (Sunday) to 7 (Saturday) of a date under the year window.
int compute_weekday(int yy, int mm, int dd);

}  // namespace orviks
