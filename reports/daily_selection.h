// The selection and the sort of the daily activity report. Every activity
// read from the data file gives a "today's" entry when it falls due on the
// report date and a reminder entry for every day of its reminder window on
// which it falls due. The entries are sorted in memory, stably, by the report
// order: person, section (today's before reminders), location, activity name,
// priority, entry kind, reminder date, appointment time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "activity/activity_record.h"
#include "reports/schedule.h"

namespace orviks {

// Entry kinds, the form of the date/time column of an entry.
inline constexpr char kTodayTimed = '1';       // due on the report date, with an appointment time
inline constexpr char kTodayUntimed = '2';     // due on the report date, without
inline constexpr char kReminderTimed = '3';    // a reminder 1-6 days ahead, with an appointment time
inline constexpr char kReminderUntimed = '4';  // a reminder 1-6 days ahead, without
inline constexpr char kReminderFarAhead = '5'; // a reminder 7 or more days ahead

inline constexpr char kTodaySection = '1';
inline constexpr char kReminderSection = '2';

// Reminders this many days ahead and more show the month and day.
inline constexpr int kFarAheadOffset = 7;

// One selected occurrence of an activity. The fields up to reminder_weekday
// are the sort keys, major first, laid out so that comparing those bytes in
// order gives the report order.
struct SortEntry {
    char assigned_to[10];
    char section;           // kTodaySection or kReminderSection
    char location[10];
    char activity_name[10];
    char priority_digit;    // the first character of priority
    char entry_kind;        // kTodayTimed .. kReminderFarAhead
    // The true date (four-digit year, YYYYMMDD), so that 01/01/00 follows
    // 12/31/99; blanks in today's entries.
    char reminder_date[8];
    char half_of_day[2];    // of the appointment time, "AM" or "PM"
    // HHMM of the appointment time within its half, 12 counted as 00 so that
    // 12:15PM comes before 01:00PM.
    char time_in_half[4];

    // Carried along, not sort keys.
    char reminder_weekday;  // '1'-'7' for a reminder, '0' for today's entries
    uint32_t record_index;  // the activity in DailySelection::records

    bool is_reminder() const { return section == kReminderSection; }
    int reminder_month() const;  // 1-12, for a reminder
    int reminder_day() const;    // 1-31, for a reminder
};

inline constexpr size_t kSortKeyLength = offsetof(SortEntry, reminder_weekday);
static_assert(kSortKeyLength == 47, "the ten sort keys are 47 bytes");

// The report order: true when a sorts before b.
bool sorts_before(const SortEntry& a, const SortEntry& b);

// What the selection hands to the printing: the activities that gave at
// least one entry, as they were read, and their entries.
struct DailySelection {
    std::vector<ActivityRecord> records;
    std::vector<SortEntry> entries;
};

// Releases the entries of the activities of one report date.
class DailySelector {
public:
    // The date must be a real date (see correct_report_date).
    explicit DailySelector(CalendarDate report_date);

    // The entries of one activity, in the order in which they are released:
    // today's entry first, then the reminders by ascending date.
    void add(const ActivityRecord& record);

    // The selection, its entries sorted in the report order; entries equal in
    // every key keep the order in which they were released.
    DailySelection take_sorted();

private:
    void release(const ActivityRecord& record, char section, char kind, const ReminderDay* reminder);

    CalendarDate report_date_;
    MonthTable report_month_;
    DailySelection selection_;
};

}  // namespace orviks
