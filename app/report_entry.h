// The report menu's entries: the report date and the report month, typed as
// two-digit fields on row 24, and the calls of the two report programs with
// the printing message shown while they run.
#pragma once

#include "app/app.h"
#include "screen/keys.h"

namespace orviks {

// Each returns the exit key of the last field: Esc means the entry was
// abandoned; anything else that app.report_date (or report_month) holds the
// date (or month) to print.
int enter_report_date(App& app);
int enter_report_month(App& app);

void show_printing_message(App& app);

// Close the data file, print the daily report of app.report_date, reopen the
// data file. A printer failure is shown on row 24 and waits for a key; a data
// file failure ends the program (FatalFileError).
void print_daily_report(App& app);
// Print the calendar of app.report_month; a printer failure as above.
void print_calendar(App& app);

}  // namespace orviks
