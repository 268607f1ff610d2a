// The schedule rules asked by date, on the reports' own month tables and
// reminder window.
#include "tests/support/schedule_reference.h"

#include <algorithm>

namespace orviks {

bool is_due_on(const ActivityRecord& record, int mm, int dd, int yy) {
    if (mm < 1 || mm > 12) return false;
    return is_due_on(record, build_month_table(mm, yy), dd);
}

std::vector<ReminderDay> reminder_look_ahead(const ActivityRecord& record, int mm, int dd, int yy) {
    std::vector<ReminderDay> reminders;
    if (mm < 1 || mm > 12) return reminders;
    const ReminderWindow window(CalendarDate{mm, dd, yy});
    const int days = std::min(digit_field_value(record.reminder_days, sizeof record.reminder_days), window.length());
    for (int n = 1; n <= days; ++n)
        if (window.is_due(record, n)) reminders.push_back({window.date(n), n});
    return reminders;
}

}  // namespace orviks
