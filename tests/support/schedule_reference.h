// The schedule rules asked by date, for tests: whether an activity falls due
// on one date, and the days of its reminder window on which it does. Both
// stand on the rules the reports use (the month table and the reminder
// window), so that a test can hold the reports against them.
#pragma once

#include <vector>

#include "activity/activity_record.h"
#include "reports/schedule.h"

namespace orviks {

// Whether the activity falls due on the date; false for a month outside 1-12.
bool is_due_on(const ActivityRecord& record, int mm, int dd, int yy);

// One day of a reminder window on which the activity falls due: the date and
// its offset n, 1 for the day after the report date.
struct ReminderDay {
    CalendarDate date;
    int offset = 0;
    friend bool operator==(const ReminderDay&, const ReminderDay&) = default;
};

// In ascending order, every day 1 to reminder_days (read as a number) after
// the report date on which the activity falls due.
std::vector<ReminderDay> reminder_look_ahead(const ActivityRecord& record, int mm, int dd, int yy);

}  // namespace orviks
