// The report date and month entry, and the calls of the report programs.
#include "app/report_entry.h"

#include <cstring>
#include <string>

#include "app/fatal_error.h"
#include "app/report_programs.h"
#include "app/report_progress.h"
#include "app/screen_operations.h"
#include "base/cp437.h"
#include "base/dates.h"
#include "base/text.h"

namespace orviks {

namespace {

constexpr const char* kPrintingMessage = " Printing report - Please wait ";
constexpr const char* kPrinterError = " Printer error - Press return ";
// The reason of a printer failure, beside the printer error: from column 42,
// after the error's 40 places, to the end of the message row.
constexpr const char* kPrinterReasonField = "2442380000";

// One two-digit field of a date: where it is edited in the date text, its
// input descriptor, and the values it takes (those of a date text).
struct DateField {
    int offset;
    const char* input_descriptor;
    DatePartRange range;
};

constexpr DateField kDateMonth{0, "2423020000000", kMonthRange};
constexpr DateField kDateDay{3, "2426020000000", kDayRange};
constexpr DateField kDateYear{6, "2429020000000", kYearRange};
constexpr DateField kMonthMonth{0, "2431020000000", kMonthRange};
constexpr DateField kMonthYear{3, "2434020000000", kYearRange};

bool is_back_key(int key) { return key == keys::kUp || key == keys::kShiftTab; }

// Edits one field of the date text until its value is in range; returns the
// exit key.
int enter_date_field(App& app, char* date_text, const DateField& field) {
    for (;;) {
        int key = edit_field(app, field.input_descriptor, std::string_view(date_text + field.offset, 2));
        std::memcpy(date_text + field.offset, app.request.text, 2);
        if (field.range.holds(two_digit_value(std::string_view(date_text + field.offset, 2)))) return key;
        // Out of range: the same field opens again, without a message.
    }
}

// The reason in the code page of the screen: a file name in UTF-8 shows its
// letters; a text the code page cannot hold shows its bytes as they are.
std::string shown_reason(const std::string& reason) { return utf8_to_cp437(reason).value_or(reason); }

// Shows a printer failure with its reason (cut to its field) and waits for
// one key, as after a disk write error.
void show_printer_error(App& app, const ReportOutcome& outcome) {
    clear_message_line(app);
    show_field(app, "2402400010", kPrinterError);
    show_field(app, kPrinterReasonField, shown_reason(outcome.brief_reason()));
    edit_field(app, "2440010000000", "");
}

}  // namespace

int enter_report_date(App& app) {
    std::memcpy(app.report_date, app.today_text, sizeof app.report_date);
    clear_message_line(app);
    show_field(app, "2402210000", " Enter report date - ");
    show_field(app, "2423080000", std::string_view(app.report_date, 8));

    enum { month, day, year } current = month;
    for (;;) {
        if (current == month) {
            int key = enter_date_field(app, app.report_date, kDateMonth);
            if (key == keys::kEsc) return key;
            current = is_back_key(key) ? year : day;
        } else if (current == day) {
            int key = enter_date_field(app, app.report_date, kDateDay);
            if (key == keys::kEsc) return key;
            current = is_back_key(key) ? month : year;
        } else {
            int key = enter_date_field(app, app.report_date, kDateYear);
            if (is_back_key(key)) current = day;
            else if (key == keys::kEsc) current = month;
            else return key;
        }
    }
}

int enter_report_month(App& app) {
    std::memcpy(app.report_month, app.today_text, 2);
    app.report_month[2] = '/';
    std::memcpy(app.report_month + 3, app.today_text + 6, 2);
    clear_message_line(app);
    show_field(app, "2402290000", " Enter report month + year - ");
    show_field(app, "2431050000", std::string_view(app.report_month, 5));

    bool on_month = true;
    for (;;) {
        if (on_month) {
            int key = enter_date_field(app, app.report_month, kMonthMonth);
            if (key == keys::kEsc) return key;
            on_month = false;
        } else {
            int key = enter_date_field(app, app.report_month, kMonthYear);
            if (is_back_key(key) || key == keys::kEsc) on_month = true;
            else return key;
        }
    }
}

void show_printing_message(App& app) {
    show_field(app, "2440311010", kPrintingMessage);
    // Seen before the printing starts, not only when the next key is read.
    app.console.present();
}

void print_daily_report(App& app) {
    const std::string& name = app.data_file_name;
    check_file_status(app.data_file.close(), name, "close");
    show_printing_message(app);
    // Each call starts the report from its initial state: it keeps none. The
    // message gives way to the figure of how far it is.
    ReportProgressLine progress(app);
    ReportOutcome outcome = ORVRP1(app.report_date, name, PrinterUse::full_screen,
                                   [&progress](int percent) { progress.show(percent); });
    if (outcome.kind == ReportOutcome::Kind::data_file_failed)
        throw FatalFileError(outcome.message);  // it names the file
    check_file_status(app.data_file.open(name, OpenMode::read_write), name, "open");
    if (outcome.kind == ReportOutcome::Kind::printer_failed || outcome.kind == ReportOutcome::Kind::bad_date)
        show_printer_error(app, outcome);
}

void print_calendar(App& app) {
    show_printing_message(app);
    ReportOutcome outcome = ORVCAL(app.report_month, PrinterUse::full_screen, app.data_file_name);
    if (outcome.kind == ReportOutcome::Kind::printer_failed || outcome.kind == ReportOutcome::Kind::bad_date)
        show_printer_error(app, outcome);
}

}  // namespace orviks
