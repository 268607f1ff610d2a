// The full-screen program once its data file is open: the title screen, the
// frame and the main menu until Quit, then the data file is closed.
#pragma once

#include <string>

#include "main/app.h"

namespace orviks {

// Takes the data file name exactly as given (the command line has refused a
// name longer than 40 characters); nothing is trimmed or padded.
void set_data_file_name(App& app, const std::string& name);

// Opens the data file named in the app for reading and writing (created when
// missing); throws FatalFileError when it is refused.
void open_data_file(App& app);

// Title screen, frame, main menu loop; closes the data file after Quit.
void run_screen_program(App& app);

}  // namespace orviks
