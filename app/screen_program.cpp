// The run of the full-screen program.
#include "app/screen_program.h"

#include "app/fatal_error.h"
#include "app/menus.h"
#include "app/screen_operations.h"
#include "app/title_screen.h"

namespace orviks {

void set_data_file_name(App& app, const std::string& name) { app.data_file_name = name; }

void open_data_file(ActivityStore& data_file, const std::string& name) {
    // The open status is checked at once, with the name and the operation given for the failure
    // report.
    check_file_status(data_file.open(name, OpenMode::read_write), name, "open");
}

void open_data_file(App& app) { open_data_file(app.data_file, app.data_file_name); }

void run_screen_program(App& app) {
    show_title_screen(app);
    // Clears away the title screen before the menu is drawn.
    draw_frame(app);
    run_main_menu(app);
    // Reached only when the menu returns normally; an exception from it skips this close.
    check_file_status(app.data_file.close(), app.data_file_name, "close");
}

}  // namespace orviks
