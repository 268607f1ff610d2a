// The schedule rules: month tables, the due rule of each frequency and the
// days of a reminder window.
#include "reports/schedule.h"

namespace orviks {

bool week_of_year_flag_is_set(const ActivityRecord& record, int week) {
    // Week 10 has index 9, so it is read from byte 1 with a shift of 6, the second bit from the
    // top.
    int index = week - 1;
    return (record.week_of_year_flags[index / 8] >> (7 - index % 8)) & 1;
}

MonthTable build_month_table(int mm, int yy) {
    MonthTable table;
    table.mm = mm;
    table.yy = yy;
    table.leap = is_leap_year(yy);
    table.days = days_in_month(mm, yy);
    // With days left at 0, is_due_on turns down every day of this table before it uses mm as an
    // index.
    if (table.days == 0) return table;  // no such month
    table.first_weekday = day_of_week(mm, 1, yy);
    const int days_before = day_of_year(mm, 1, yy) - 1;
    for (int d = 1; d <= table.days; ++d) {
        // In a month that starts on a Saturday (7), day 2 gives (7 - 1 + 2 - 1) % 7 + 1 = 1, a
        // Sunday.
        table.weekday[d] = (table.first_weekday - 1 + d - 1) % 7 + 1;
        table.week_of_month[d] = (d - 1) / 7 + 1;
        // Week 1 has only six days, since day 7 of the year already gives 7 / 7 + 1 = 2; day 366
        // gives 53.
        table.week_of_year[d] = (days_before + d) / 7 + 1;
    }
    return table;
}

bool is_due_on(const ActivityRecord& record, const MonthTable& table, int dd) {
    // This must come first: the flag indexes below are column values less 1, and the columns hold
    // 0 outside the month.
    if (dd < 1 || dd > table.days) return false;
    switch (record.frequency[0]) {
    case 'D':
        return flag_is_set(record.month_flags[table.mm - 1]) &&
               flag_is_set(record.week_of_month_flags[table.week_of_month[dd] - 1]) &&
               flag_is_set(record.weekday_flags[table.weekday[dd] - 1]);
    case 'W':
        return flag_is_set(record.weekday_flags[table.weekday[dd] - 1]) &&
               week_of_year_flag_is_set(record, table.week_of_year[dd]);
    case 'M':
        // A day_of_month of 31 is not moved to the last day of a shorter month; the activity is
        // simply not due there.
        return flag_is_set(record.month_flags[table.mm - 1]) &&
               digit_field_value(record.day_of_month, sizeof record.day_of_month) == dd;
    default:
        return false;
    }
}

ReminderWindow::ReminderWindow(CalendarDate report_date) {
    tables_.push_back(build_month_table(report_date.mm, report_date.yy));
    CalendarDate date = report_date;
    days_[0] = {date, 0};
    for (int n = 1; n <= kLongestWindow; ++n) {
        // Checked before next_day is called, so a report date of 12/30/87 ends with a length_ of
        // 1.
        if (is_last_day_of_window(date)) break;  // the next day has no two-digit year
        date = next_day(date);
        // The days run in order, so comparing with the last table is enough to build each month
        // once.
        if (date.mm != tables_.back().mm || date.yy != tables_.back().yy)
            tables_.push_back(build_month_table(date.mm, date.yy));
        days_[n] = {date, static_cast<int>(tables_.size()) - 1};
        length_ = n;
    }
}

bool has_appointment_time(const ActivityRecord& record) {
    return digit_field_value(record.appointment_hours, sizeof record.appointment_hours) != 0 ||
           digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes) != 0;
}

}  // namespace orviks
