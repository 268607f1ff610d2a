// Every day the two-digit years name, 01/01/88 (1 January 1988) to 12/31/87
// (31 December 2087), each with the table of its month, so that the due rule
// can be asked of an activity day after day: its first due date from a day
// on, or each of its due dates in a stretch of days. A day is given by its
// number in the window, 0 for 1 January 1988.
#pragma once

#include <cstdint>
#include <vector>

#include "activity/activity_record.h"
#include "base/dates.h"
#include "reports/schedule.h"

namespace orviks {

class ScheduleWindow {
public:
    ScheduleWindow();

    // 36525 days.
    int day_count() const { return static_cast<int>(days_.size()); }
    // The number of a real date of the window.
    int day_number(CalendarDate date) const;
    CalendarDate date(int day) const;
    bool is_due(const ActivityRecord& record, int day) const {
        const Day& d = days_[static_cast<size_t>(day)];
        return is_due_on(record, tables_[d.table], d.dd);
    }
    // The first day from `first` up to `last` (both included) on which the
    // activity falls due; -1 when there is none.
    int first_due_day(const ActivityRecord& record, int first, int last) const;

private:
    struct Day {
        uint16_t table;  // index in tables_
        uint8_t dd;
    };
    std::vector<MonthTable> tables_;  // January 1988 to December 2087
    std::vector<int> first_day_of_table_;
    std::vector<Day> days_;
};

}  // namespace orviks
