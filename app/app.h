// The state of the main program for one run: the console, the one shared
// field request and menu block, the working activity record, the open data
// file, the remembered menu start options and the dates being entered.
#pragma once

#include <string>

#include "activity/activity_record.h"
#include "activity/store.h"
#include "screen/console.h"
#include "screen/field_request.h"
#include "screen/menu.h"
#include "screen/menu_block.h"

namespace orviks {

// The modes of the activity form; they choose the mode line on row 24.
enum class FormMode { add, change, display, delete_record };

// What Display mode does before it shows a record.
enum class Direction { forward, backward, stay };

// The width of the data file name on the file-name line; a name may be
// longer.
inline constexpr int kDataFileNameLength = 40;

struct App {
    App(Console& console_in, ActivityStore& data_file_in)
        : console(console_in), menus(console_in), data_file(data_file_in) {}

    Console& console;
    MenuSelector menus;
    FieldRequest request{};   // the one request for every field shown or edited
    MenuBlock menu{};         // the work copy every menu is built into
    ActivityRecord record{};  // the working record
    ActivityStore& data_file;  // opened before the screens start, owned by the caller

    // The data file name exactly as given: opened, shown on the file-name
    // line and handed to the daily report as it is, trailing blanks included.
    std::string data_file_name;

    int main_menu_start = 3;
    int inquiry_menu_start = 1;
    int report_menu_start = 1;

    char today_text[8];    // MM/DD/YY, rebuilt by every show_header
    char report_date[8];   // MM/DD/YY
    char report_month[5];  // MM/YY

    FormMode form_mode = FormMode::display;
};

}  // namespace orviks
