// The schedule rules: month tables, the report date correction, the due rule
// of each frequency and the reminder look-ahead.
#include "reports/schedule.h"

#include "reports/calendar.h"

namespace orviks {

namespace {

constexpr int kLastWindowYear = 87;  // 2087, the last year the window names

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A two-digit number of a date text, or -1 when it is not two digits.
int two_digits(const char* text) {
    if (!is_digit(text[0]) || !is_digit(text[1])) return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// Week n (1-56) of the packed week-of-year flags: the bits run from the most
// significant bit of the first byte.
bool week_of_year_flag_is_set(const ActivityRecord& record, int week) {
    int index = week - 1;
    return (record.week_of_year_flags[index / 8] >> (7 - index % 8)) & 1;
}

}  // namespace

MonthTable build_month_table(int mm, int yy) {
    MonthTable table;
    table.mm = mm;
    table.yy = yy;
    table.leap = is_leap_year(yy);
    table.days = days_in_month(mm, yy);
    if (table.days == 0) return table;  // no such month
    table.first_weekday = day_of_week(mm, 1, yy);
    const int days_before = day_of_year(mm, 1, yy) - 1;
    for (int d = 1; d <= table.days; ++d) {
        table.weekday[d] = (table.first_weekday - 1 + d - 1) % 7 + 1;
        table.week_of_month[d] = (d - 1) / 7 + 1;
        table.week_of_year[d] = (days_before + d) / 7 + 1;
    }
    return table;
}

bool parse_report_date(const char (&report_date)[8], CalendarDate& date) {
    if (report_date[2] != '/' || report_date[5] != '/') return false;
    int mm = two_digits(report_date);
    int dd = two_digits(report_date + 3);
    int yy = two_digits(report_date + 6);
    if (mm < 1 || mm > 12 || dd < 1 || dd > 31 || yy < 0) return false;
    date = {mm, dd, yy};
    return true;
}

bool parse_report_month(const char (&report_month)[5], int& mm, int& yy) {
    if (report_month[2] != '/') return false;
    int month = two_digits(report_month);
    int year = two_digits(report_month + 3);
    if (month < 1 || month > 12 || year < 0) return false;
    mm = month;
    yy = year;
    return true;
}

bool correct_report_date(char (&report_date)[8]) {
    CalendarDate date;
    if (!parse_report_date(report_date, date)) return false;
    int last_day = days_in_month(date.mm, date.yy);
    if (date.dd <= last_day) return false;
    report_date[3] = static_cast<char>('0' + last_day / 10);
    report_date[4] = static_cast<char>('0' + last_day % 10);
    return true;
}

CalendarDate next_day(CalendarDate date) {
    if (++date.dd > days_in_month(date.mm, date.yy)) {
        date.dd = 1;
        if (++date.mm > 12) {
            date.mm = 1;
            date.yy = (date.yy + 1) % 100;
        }
    }
    return date;
}

bool is_last_day_of_window(CalendarDate date) {
    return date.yy == kLastWindowYear && date.mm == 12 && date.dd == 31;
}

bool is_due_on(const ActivityRecord& record, const MonthTable& table, int dd) {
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
        return flag_is_set(record.month_flags[table.mm - 1]) &&
               digit_field_value(record.day_of_month, sizeof record.day_of_month) == dd;
    default:
        return false;
    }
}

bool is_due_on(const ActivityRecord& record, int mm, int dd, int yy) {
    if (mm < 1 || mm > 12) return false;
    return is_due_on(record, build_month_table(mm, yy), dd);
}

std::vector<ReminderDay> reminder_look_ahead(const ActivityRecord& record, int mm, int dd, int yy) {
    std::vector<ReminderDay> reminders;
    const int window = digit_field_value(record.reminder_days, sizeof record.reminder_days);
    if (window == 0 || mm < 1 || mm > 12) return reminders;
    CalendarDate date{mm, dd, yy};
    MonthTable table = build_month_table(mm, yy);
    for (int n = 1; n <= window; ++n) {
        if (is_last_day_of_window(date)) break;  // the next day has no two-digit year
        date = next_day(date);
        if (date.mm != table.mm || date.yy != table.yy) table = build_month_table(date.mm, date.yy);
        if (is_due_on(record, table, date.dd)) reminders.push_back({date, n});
    }
    return reminders;
}

bool has_appointment_time(const ActivityRecord& record) {
    return digit_field_value(record.appointment_hours, sizeof record.appointment_hours) != 0 ||
           digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes) != 0;
}

}  // namespace orviks
