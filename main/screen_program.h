// The full-screen program once its data file is open: the title screen, the
// frame and the main menu until Quit, then the data file is closed.
#pragma once

#include <string>

#include "main/app.h"

namespace orviks {

// Puts a name of at most 40 characters into the blank-padded data file name.
void set_data_file_name(App& app, const std::string& name);

// Opens the data file named in the app for reading and writing (created when
// missing); throws FatalFileError when it is refused.
void open_data_file(App& app);

// Title screen, frame, main menu loop; closes the data file after Quit.
void run_screen_program(App& app);

}  // namespace orviks
