// The run of the full-screen program.
#include "main/screen_program.h"

#include "main/fatal_error.h"
#include "main/menus.h"
#include "main/screen_operations.h"
#include "main/title_screen.h"

namespace orviks {

void set_data_file_name(App& app, const std::string& name) { app.data_file_name = name; }

// Reads the name stored in the app, so set_data_file_name has to run first.
void open_data_file(App& app) {
    const std::string& name = app.data_file_name;
    check_file_status(app.data_file.open(name, OpenMode::read_write), name, "open");
}

void run_screen_program(App& app) {
    show_title_screen(app);
    draw_frame(app);
    run_main_menu(app);
    // Reached only when the menu returns normally; an exception from a screen skips this close and
    // goes to the handlers in run_full_screen.
    check_file_status(app.data_file.close(), app.data_file_name, "close");
}

}  // namespace orviks
