// The full-screen program once its data file is open: the title screen, the
// frame and the main menu until Quit, then the data file is closed.
#pragma once

#include <string>

#include "app/app.h"

namespace orviks {

// Takes the data file name exactly as given (the command line has refused a
// name longer than 40 characters); nothing is trimmed or padded.
void set_data_file_name(App& app, const std::string& name);

// Opens the data file for reading and writing (created when missing); throws
// FatalFileError when it is refused. The program does this before it takes
// the terminal, so that a refused name or file never takes the screen.
void open_data_file(ActivityStore& data_file, const std::string& name);
// The same for the data file named in the app.
void open_data_file(App& app);

// Title screen, frame, main menu loop; closes the data file after Quit.
void run_screen_program(App& app);

}  // namespace orviks
