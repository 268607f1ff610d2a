// The main menu, the inquiry menu and the report menu, and the loop of the
// main menu that runs until Quit.
#pragma once

#include "app/app.h"

namespace orviks {

void run_main_menu(App& app);
void run_inquiry_menu(App& app);
void run_report_menu(App& app);

}  // namespace orviks
