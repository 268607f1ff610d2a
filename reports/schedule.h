// The schedule rules: the calendar facts of one month, the correction of a
// report date, whether an activity falls due on a date, the reminder
// look-ahead and the appointment-time test. All dates are (MM, DD, YY) under
// the two-digit year window of reports/calendar.h; nothing is kept between
// calls.
#pragma once

#include <array>
#include <vector>

#include "activity/activity_record.h"

namespace orviks {

// One date as small integers: month 1-12, day 1-31, two-digit year 0-99.
struct CalendarDate {
    int mm = 0;
    int dd = 0;
    int yy = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The calendar facts of one month. The per-day columns are indexed by the
// day itself, 1 to days; index 0 and the days past the month are 0.
struct MonthTable {
    int mm = 0;
    int yy = 0;
    bool leap = false;
    int days = 0;            // 28 to 31
    int first_weekday = 0;   // 1 Sunday .. 7 Saturday
    std::array<int, 32> weekday{};        // 1-7
    std::array<int, 32> week_of_month{};  // 1-5: days 1-7 are week 1, 29-31 week 5
    std::array<int, 32> week_of_year{};   // 1-53: floor(day of year / 7) + 1
};

// The table of month mm (1-12) of year yy (0-99).
MonthTable build_month_table(int mm, int yy);

// Reads MM/DD/YY (or MM/YY) into numbers; false when a number is not two
// digits, a separator is not '/', the month is not 01-12, or (for a date) the
// day is not 01-31. The day may still lie past the end of its month.
bool parse_report_date(const char (&report_date)[8], CalendarDate& date);
bool parse_report_month(const char (&report_month)[5], int& mm, int& yy);

// A day past the end of its month becomes the month's last day, in place:
// 02/29 of a common year becomes 02/28, 02/30/89 02/28/89, 04/31/90
// 04/30/90. Returns true when the date was changed. A text that is no date
// (see parse_report_date) is left alone.
bool correct_report_date(char (&report_date)[8]);

// The day after a date; 12/31/99 is followed by 01/01/00 (the year 2000).
CalendarDate next_day(CalendarDate date);
// True for 12/31/87, the last day of the year window (31 December 2087).
bool is_last_day_of_window(CalendarDate date);

// Whether the activity falls due on the date, by its frequency:
//   'D'  the month, the week of the month and the weekday flags are set
//   'W'  the weekday and the week-of-year flags are set
//   'M'  the month flag is set and day_of_month, read as a number, is the day
//   anything else: never.
// A day outside its month is never due.
bool is_due_on(const ActivityRecord& record, int mm, int dd, int yy);
// The same, with the prebuilt table of the date's month (table.mm, table.yy).
bool is_due_on(const ActivityRecord& record, const MonthTable& table, int dd);

// One day of a reminder window on which the activity falls due: the date and
// its offset n, 1 for the day after the report date.
struct ReminderDay {
    CalendarDate date;
    int offset = 0;
    friend bool operator==(const ReminderDay&, const ReminderDay&) = default;
};

// In ascending order, every day 1 to reminder_days (read as a number) after
// the report date on which the activity falls due, each judged with its own
// month's table. The window runs across month ends and from 12/31/99 into
// 2000; it ends at 12/31/87, the last day the two-digit years can name.
std::vector<ReminderDay> reminder_look_ahead(const ActivityRecord& record, int mm, int dd, int yy);

// False when the hours and the minutes of the appointment time both read as
// 0; the half of day plays no part.
bool has_appointment_time(const ActivityRecord& record);

}  // namespace orviks
