// The days of the year window with their month tables, built once.
#include "reports/schedule_window.h"

#include <cassert>

namespace orviks {

namespace {

constexpr int kFirstYear = 1988;
constexpr int kMonths = 100 * 12;

// The month of the window, 0 for January 1988.
int month_number(int mm, int yy) { return (full_year(yy) - kFirstYear) * 12 + mm - 1; }

}  // namespace

ScheduleWindow::ScheduleWindow() {
    tables_.reserve(kMonths);
    first_day_of_table_.reserve(kMonths);
    // 100 years of 365 days and the 25 leap days of 1988 to 2084.
    days_.reserve(36525);
    for (int month = 0; month < kMonths; ++month) {
        const int mm = month % 12 + 1;
        // Month 144 is January 2000: 1988 + 12 gives a yy of 0.
        const int yy = (kFirstYear + month / 12) % 100;
        tables_.push_back(build_month_table(mm, yy));
        // Taken before the month's own days are added, so it is the number of day 1: 0 for January
        // 1988, 31 for February, 60 for March.
        first_day_of_table_.push_back(static_cast<int>(days_.size()));
        for (int dd = 1; dd <= tables_.back().days; ++dd)
            days_.push_back({static_cast<uint16_t>(month), static_cast<uint8_t>(dd)});
    }
}

int ScheduleWindow::day_number(CalendarDate date) const {
    const int month = month_number(date.mm, date.yy);
    assert(month >= 0 && month < kMonths && date.dd >= 1 && date.dd <= tables_[month].days);
    return first_day_of_table_[static_cast<size_t>(month)] + date.dd - 1;
}

CalendarDate ScheduleWindow::date(int day) const {
    const Day& d = days_[static_cast<size_t>(day)];
    // A Day holds no month or year of its own; both come from its table.
    const MonthTable& table = tables_[d.table];
    return {table.mm, d.dd, table.yy};
}

// Tries the days one by one, so a record never due costs the whole stretch. Both bounds must be
// day numbers of the window, as is_due does not check them; a first past last gives -1.
int ScheduleWindow::first_due_day(const ActivityRecord& record, int first, int last) const {
    for (int day = first; day <= last; ++day)
        if (is_due(record, day)) return day;
    return -1;
}

}  // namespace orviks
