// The schedule rules: the calendar facts of one month, whether an activity
// falls due on a date, the days a reminder window reaches and the
// appointment-time test. All dates are (MM, DD, YY) under
// the two-digit year window of base/dates.h; nothing is kept between calls.
#pragma once

#include <array>
#include <cassert>
#include <vector>

#include "activity/activity_record.h"
#include "base/dates.h"

namespace orviks {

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

// Whether the activity falls due on the date, by its frequency:
//   'D'  the month, the week of the month and the weekday flags are set
//   'W'  the weekday and the week-of-year flags are set
//   'M'  the month flag is set and day_of_month, read as a number, is the day
//   anything else: never.
// A day outside its month is never due.
// The date is given by the prebuilt table of its month (table.mm, table.yy)
// and the day.
bool is_due_on(const ActivityRecord& record, const MonthTable& table, int dd);

// Whether week n (1-56) of the packed week-of-year flags is set: the bits run
// from the most significant bit of the first byte.
bool week_of_year_flag_is_set(const ActivityRecord& record, int week);

// The longest reminder window: reminder_days is two digits.
inline constexpr int kLongestWindow = 99;

// The days after a report date that a reminder window can reach, each with
// the table of its month, worked out once for the whole report. A window
// ends early at 12/31/87, the last day the two-digit years can name.
class ReminderWindow {
public:
    explicit ReminderWindow(CalendarDate report_date);

    // Days 1 to length() after the report date; offset 0 is the report
    // date itself.
    int length() const { return length_; }
    const CalendarDate& date(int offset) const { return day(offset).date; }
    int weekday(int offset) const { return tables_[day(offset).table].weekday[day(offset).date.dd]; }
    // Whether the activity falls due on the day `offset` days ahead.
    bool is_due(const ActivityRecord& record, int offset) const {
        return is_due_on(record, tables_[day(offset).table], day(offset).date.dd);
    }

private:
    struct Day {
        CalendarDate date;
        int table = 0;  // index in tables_
    };
    const Day& day(int offset) const {
        assert(offset >= 0 && offset <= length_);
        return days_[offset];
    }

    Day days_[kLongestWindow + 1];
    std::vector<MonthTable> tables_;
    int length_ = 0;
};

// False when the hours and the minutes of the appointment time both read as
// 0; the half of day plays no part.
bool has_appointment_time(const ActivityRecord& record);

}  // namespace orviks
