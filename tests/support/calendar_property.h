// The property of the calendar export, for the property test and the fuzz
// target alike: for any activity, libical's own expansion of the exported
// event (its recurrence rule, or its list of dates) gives exactly the days
// on which the due rule says the activity falls due, no more and no fewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "activity/activity_record.h"
#include "base/dates.h"

namespace orviks::test {

// An activity drawn from bytes (any bytes give one), covering every row of
// the rule table: D with all five or some weeks of the month, W with all 53
// or some weeks of the year, M with all twelve or some months, and
// activities that can never fall due; week 5 of the month, week 53 of the
// year, 29 February and days 29-31 come often. Appointment times of every
// form (12 AM, 00 PM, none) and any flag character that is not a blank too.
struct CalendarCase {
    ActivityRecord record;
    CalendarDate from;    // a real date of the window
    int date_list_days;   // for the date-list form, 1 or more
};
CalendarCase calendar_case_from_bytes(const uint8_t* data, size_t size);

// Empty when the exported event, read back by libical and expanded by
// icalrecur_iterator, falls on exactly the due dates from `from` to 12/31/87
// (from 01/01/88, that is every day from 1988 to 2087); else what differs.
std::string check_recurrence_rule(const ActivityRecord& record, CalendarDate from);

// The same for the date-list form: DTSTART and the RDATE dates are exactly
// the due dates of the `days` days from `from`.
std::string check_date_list(const ActivityRecord& record, CalendarDate from, int days);

}  // namespace orviks::test
