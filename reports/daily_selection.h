// The selection and the sort of the daily activity report. Every activity
// read from the data file gives a "today's" entry when it falls due on the
// report date and a reminder entry for every day of its reminder window on
// which it falls due. The entries are sorted in memory, stably, in the report
// order: person, section (today's before reminders), location, activity name,
// priority, entry kind, reminder date, appointment time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "activity/activity_record.h"
#include "reports/schedule.h"

namespace orviks {

// Entry kinds, the form of the date/time column of an entry.
inline constexpr char kTodayTimed = '1';        // due on the report date, with an appointment time
inline constexpr char kTodayUntimed = '2';      // due on the report date, without
inline constexpr char kReminderTimed = '3';     // a reminder 1-6 days ahead, with an appointment time
inline constexpr char kReminderUntimed = '4';   // a reminder 1-6 days ahead, without
inline constexpr char kReminderFarAhead = '5';  // a reminder 7 or more days ahead

inline constexpr char kTodaySection = '1';
inline constexpr char kReminderSection = '2';

// Reminders this many days ahead and more show the month and day.
inline constexpr int kFarAheadOffset = 7;

// Items added one by one and kept in blocks, so that adding one never moves
// the others (no copying as the store grows).
template <typename T, size_t kBlock>
class BlockStore {
public:
    uint32_t add(const T& item) {
        if (size_ % kBlock == 0) blocks_.emplace_back(new T[kBlock]);
        blocks_.back()[size_ % kBlock] = item;
        return static_cast<uint32_t>(size_++);
    }
    T& operator[](size_t index) { return blocks_[index / kBlock][index % kBlock]; }
    const T& operator[](size_t index) const { return blocks_[index / kBlock][index % kBlock]; }
    size_t size() const { return size_; }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

// The selected activities, kept whole for the printing.
using RecordStore = BlockStore<ActivityRecord, 4096>;

// One selected occurrence of an activity. The report order is: the person,
// the section (today's entries before reminders), the group (location,
// activity name, priority digit), each in plain character order; then,
// inside a group, the order key, which holds the entry kind, the reminder
// offset (it orders reminders by their true date: 01/01/00 after 12/31/99),
// the half of day, and the appointment time within its half with 12 counted
// as 0 (12:15PM before 01:00PM).
struct SortEntry {
    uint64_t order_key = 0;
    uint32_t record_index = 0;  // in DailySelection::records
    char entry_kind = kTodayUntimed;
    uint8_t reminder_offset = 0;  // 1-99 days ahead, 0 for today's entries

    bool is_reminder() const { return entry_kind >= kReminderTimed; }
};
static_assert(sizeof(SortEntry) == 16);

// What the selection hands to the printing: the activities that gave at
// least one entry, as they were read, their entries in the report order, and
// the reminder days.
struct DailySelection {
    explicit DailySelection(CalendarDate report_date) : window(report_date) {}
    RecordStore records;
    std::vector<SortEntry> entries;
    ReminderWindow window;
};

// The sort key of a selected activity's group, and what its entries are.
struct SelectedGroup;
// The days of its reminder window on which an activity falls due: bit n - 1
// for n days ahead.
struct ReminderDays {
    uint64_t bits[2] = {0, 0};
};

// Releases the entries of the activities of one report date.
class DailySelector {
public:
    // The date must be a real date (see correct_report_date).
    explicit DailySelector(CalendarDate report_date);
    ~DailySelector();
    DailySelector(const DailySelector&) = delete;
    DailySelector& operator=(const DailySelector&) = delete;

    // The entries of one activity, in the order in which they are released:
    // today's entry first, then the reminders by ascending date.
    void add(const ActivityRecord& record);

    // The selection, its entries sorted in the report order; entries equal in
    // every key keep the order in which they were released. Call once.
    DailySelection take_sorted();

private:
    CalendarDate report_date_;
    MonthTable report_month_;
    DailySelection selection_;
    // For each selected activity, in the order of selection_.records (the
    // groups are sorted when the entries are).
    std::vector<SelectedGroup> groups_;
    std::vector<ReminderDays> reminder_days_;
    size_t entry_count_ = 0;
};

}  // namespace orviks
