// The menus of the main program. Each menu is built into the one menu block
// from its template, drawn and chosen from with the menu selector, then erased.
#include "app/menus.h"

#include <initializer_list>
#include <string_view>

#include "app/fatal_error.h"
#include "app/inquiry.h"
#include "app/maintenance.h"
#include "app/report_entry.h"
#include "app/screen_operations.h"

namespace orviks {

namespace {

// Runs the menus as nested loops: the main menu calls the inquiry and report menus, which return
// to it when they are left, and its own loop ends only at Quit. All three fill and read the same
// app.menu, so a choice is copied out of the block before a submenu builds its own lines there.
// The start options are kept in app, so a menu opens again on the line last acted on.
constexpr uint8_t kMenuAttribute = 0x0F;  // white on black; the bar is 0x78

// option_count is stored apart from options and has to agree with their number. escape_choice is
// the choice that Esc yields: 6 in the main menu, one past its five lines, but in the two submenus
// the number of the " Main Menu" line, so Esc there works like picking that line.
struct MenuTemplate {
    uint8_t top, left, width, option_count, escape_choice;
    std::string_view title;
    std::initializer_list<std::string_view> options;
};

const MenuTemplate kMainMenu{5, 21, 32, 5, 6, " Main Menu",
                             {" Add Activity", " Display/Change/Delete Activity", " Inquiries",
                              " Reports", " Quit"}};
const MenuTemplate kInquiryMenu{4, 18, 15, 4, 4, " Inquiry Menu",
                                {" Activities", " Assignments", " Locations", " Main Menu"}};
const MenuTemplate kReportMenu{5, 26, 23, 3, 3, "      Report Menu",
                               {" Daily Activity Report", " Print Calendar", " Main Menu"}};

// These are positions in the template's option list, counted from 1; moving a line in a template
// means changing its number here too.
constexpr int kMainAdd = 1, kMainDisplay = 2, kMainInquiries = 3, kMainReports = 4, kMainQuit = 5;
constexpr int kInquiryMainMenu = 4;
constexpr int kReportDaily = 1, kReportCalendar = 2;

void build_menu(App& app, const MenuTemplate& menu, int start_option) {
    MenuBlock& block = app.menu;
    block.action = MenuBlock::kDrawAndChoose;
    block.top = menu.top;
    block.left = menu.left;
    block.width = menu.width;
    block.start_option = static_cast<uint8_t>(start_option);
    block.choice = 0;
    block.attribute = kMenuAttribute;
    block.option_count = menu.option_count;
    block.escape_choice = menu.escape_choice;
    // The block still holds the texts of the menu built before, which may have had more lines.
    block.clear_texts();
    block.set_title(menu.title);
    int number = 1;
    for (std::string_view option : menu.options) block.set_option(number++, option);
}

// Sets the action again because erase leaves kErase in the block. The result is read from
// app.menu.choice.
void choose(App& app) {
    app.menu.action = MenuBlock::kDrawAndChoose;
    app.menus.MENU(app.menu);
}

// Has to run before the next build_menu, which overwrites the position and width of the menu on
// screen.
void erase(App& app) {
    app.menu.action = MenuBlock::kErase;
    app.menus.MENU(app.menu);
}

// Closes and reopens the data file, so that reading starts again at the first
// record in record_key order.
void reopen_data_file(App& app) {
    const std::string& name = app.data_file_name;
    check_file_status(app.data_file.close(), name, "close");
    check_file_status(app.data_file.open(name, OpenMode::read_write), name, "open");
}

}  // namespace

void run_main_menu(App& app) {
    for (;;) {
        show_header(app);
        show_file_name(app);
        build_menu(app, kMainMenu, app.main_menu_start);
        int choice = 0;
        do {
            show_select_prompt(app);
            choose(app);
            choice = app.menu.choice;
        } while (choice < kMainAdd || choice > kMainQuit);  // Esc (6) chooses nothing

        // Stored only after the range check, so the 6 of Esc never becomes a start option.
        app.main_menu_start = choice;
        erase(app);

        switch (choice) {
        case kMainQuit:
            clear_screen(app);
            return;
        case kMainAdd:
            add_activities(app);
            clear_work_area(app);
            break;
        case kMainDisplay:
            // browse_activities begins with a read next from wherever the file stands; without the
            // reopening, Display mode could start in the middle of the records.
            reopen_data_file(app);
            browse_activities(app, Direction::forward);
            clear_work_area(app);
            break;
        case kMainInquiries:
            run_inquiry_menu(app);
            break;
        case kMainReports:
            run_report_menu(app);
            break;
        }
    }
}

void run_inquiry_menu(App& app) {
    for (;;) {
        show_header(app);
        show_file_name(app);
        build_menu(app, kInquiryMenu, app.inquiry_menu_start);
        int choice = 0;
        for (;;) {
            choose(app);
            choice = app.menu.choice;
            // Leaves without storing the choice, so the menu opens next time on the last inquiry
            // run, not on " Main Menu".
            if (choice == kInquiryMainMenu) {
                erase(app);
                return;
            }
            if (choice >= 1 && choice <= 3) break;
        }
        app.inquiry_menu_start = choice;
        erase(app);
        run_inquiry(app, static_cast<InquiryKind>(choice));
    }
}

void run_report_menu(App& app) {
    for (;;) {
        build_menu(app, kReportMenu, app.report_menu_start);
        show_select_prompt(app);
        choose(app);
        const int choice = app.menu.choice;
        if (choice == kReportDaily || choice == kReportCalendar) app.report_menu_start = choice;

        if (choice == kReportDaily) {
            // Esc in the month or day field ends the entry and skips printing; in the year field
            // it only goes back to the month.
            if (enter_report_date(app) != keys::kEsc) print_daily_report(app);
        } else if (choice == kReportCalendar) {
            if (enter_report_month(app) != keys::kEsc) print_calendar(app);
        } else {
            clear_message_line(app);
            erase(app);
            return;
        }
    }
}

}  // namespace orviks
