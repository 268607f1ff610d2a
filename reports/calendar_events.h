// The calendar of the activities in iCalendar (RFC 5545), every component
// built and serialised by libical: one VEVENT per activity that falls due in
// the period, its dates as a recurrence rule (reports/calendar_rule.h) or as
// an explicit list of dates. The text comes in parts (the calendar's head,
// each event, its closing line), so that an export writes a long calendar
// event by event.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"
#include "base/dates.h"
#include "reports/schedule_window.h"
#include "reports/system_time_zone.h"

namespace orviks {

struct CalendarSettings {
    CalendarDate from;        // a real date: every event starts on its first due date on or after it
    int date_list_days = 0;   // 0: recurrence rules to 12/31/87; N: the due dates of the N days from `from`
    std::string identifier;   // the schedule identifier, part of every UID
    CalendarZone zone;        // of the appointment times
    std::time_t stamp = 0;    // DTSTAMP, the time of the export
    std::string title;        // the calendar's name (X-WR-CALNAME), UTF-8
};

class CalendarBuilder {
public:
    CalendarBuilder(const ScheduleWindow& window, CalendarSettings settings);

    // The day of the window of the activity's first due date in the period
    // (from `from` to 12/31/87, or through the N days of a date list); -1
    // when it falls due on none, and is left out.
    int first_due_day(const ActivityRecord& record) const;
    // Whether the activity's event starts at a time of day (and so needs the
    // time zone) rather than lasting the whole day.
    static bool has_time_of_day(const ActivityRecord& record);

    struct Frame {
        std::string head;  // BEGIN:VCALENDAR, its properties and the VTIMEZONE if asked for
        std::string tail;  // END:VCALENDAR
    };
    Frame frame(bool with_time_zone) const;
    // The VEVENT of an activity whose first due day is `first_day`.
    std::string event(const ActivityRecord& record, int first_day) const;

private:
    const ScheduleWindow& window_;
    CalendarSettings settings_;
    int first_day_;  // of the period
    int last_day_;
};

// How many activities a calendar holds, and how many were left out (due on
// no day of the period).
struct CalendarCount {
    size_t exported = 0;
    size_t left_out = 0;
    bool with_time_of_day = false;  // whether an event starts at a time of day
};

// Writes the calendar of the records, in their order, part by part into
// `write`; false as soon as `write` returns false (a failed write).
bool write_calendar(const std::vector<ActivityRecord>& records, const CalendarSettings& settings,
                    const std::function<bool(std::string_view)>& write, CalendarCount& count);

// The same calendar in one text.
struct CalendarText {
    std::string text;
    CalendarCount count;
};
CalendarText build_calendar_text(const std::vector<ActivityRecord>& records, const CalendarSettings& settings);

}  // namespace orviks
