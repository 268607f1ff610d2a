// The calendar export: the activities of a data file (all of them, or those
// of one assignee) as an iCalendar file that phones, desktop calendars and
// calendar servers import or subscribe to (reports/calendar_events.h), written
// as every export writes (activity/output_file.h): a new file renamed into
// place, so that nothing partial is ever left. Every record is read from one
// snapshot before anything is written.
#pragma once

#include <optional>
#include <string>

#include "activity/store.h"
#include "base/clock.h"
#include "base/dates.h"
#include "reports/calendar_events.h"

namespace orviks {

// The most days a date list can cover: every day from 1988 to 2087.
inline constexpr int kLongestDateList = 36525;

struct CalendarExportRequest {
    std::string target;                        // the calendar file; "-" standard output
    std::string data_file;
    std::optional<std::string> assignee;       // UTF-8: only the activities assigned to this name
    std::optional<CalendarDate> from;          // a real date; today by the clock when none
    int date_list_days = 0;                    // 0: recurrence rules; 1 to kLongestDateList: date lists
};

struct CalendarExportOutcome {
    bool ok = false;
    std::string message;            // on failure: the file concerned, a colon and what went wrong
    CalendarDate from;              // the first day of the period
    CalendarCount count;
    bool assignee_unknown = false;  // no activity is assigned to the name: the calendar is empty
    std::string zone_note;          // why appointment times are written in no zone, when they are
};

// The store is given closed and left closed. The schedule identifier that
// every UID carries is read from the data file; a data file that has none
// yet gets one, which needs a read-write open of it.
CalendarExportOutcome export_calendar(const CalendarExportRequest& request, ActivityStore& store,
                                      const Clock& clock);

}  // namespace orviks
