// The due rule of an activity as an iCalendar recurrence rule (RFC 5545) that
// gives exactly its due dates, no more and no fewer:
//
//   D, all five weeks of the month  FREQ=DAILY;BYMONTH=..;BYDAY=..
//   D, some weeks of the month      FREQ=MONTHLY;BYMONTH=..;BYDAY=1TU,5TU,..
//                                   (week n is days 7n-6 to 7n, so it holds the
//                                   n-th of each weekday: 5TU falls on 29-31)
//   W, all weeks 1-53 of the year   FREQ=WEEKLY;BYDAY=..
//   W, some weeks of the year       FREQ=YEARLY;BYYEARDAY=..;BYDAY=..
//                                   (week k is days 7k-7 to 7k-1 of the year:
//                                   1-6 for week 1, 364-366 for week 53; not
//                                   the ISO weeks of BYWEEKNO)
//   M                               FREQ=YEARLY;BYMONTH=..;BYMONTHDAY=d, or
//                                   FREQ=MONTHLY;BYMONTHDAY=d with all twelve
//
// BYMONTH is left out when all twelve months are set, and BYDAY where all
// seven weekdays are set and leaving it out means the same. The rule has no
// end: the caller sets UNTIL.
#pragma once

#include <libical/ical.h>

#include <optional>

#include "activity/activity_record.h"

namespace orviks {

// None for an activity whose flags can never all hold: a frequency other
// than D, W or M, an empty group of flags it needs, a day of month outside
// 1-31. (One with a rule may still never fall due: day 31 in April only.)
std::optional<icalrecurrencetype> recurrence_of(const ActivityRecord& record);

}  // namespace orviks
