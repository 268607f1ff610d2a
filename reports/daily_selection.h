// The selection and the sort of the daily activity report. Every activity
// read from the data file gives a "today's" entry when it falls due on the
// report date and a reminder entry for every day of its reminder window on
// which it falls due. The entries are sorted in memory, stably, in the report
// order that ReportKey states.
#pragma once

#include <array>
#include <cassert>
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

// The report order: the ten keys of an entry, the major one first, each
// ascending; text in plain character order (by byte value). Entries equal in
// all ten keep the order in which they were released.
struct ReportKey {
    using Name = std::array<unsigned char, 10>;

    Name assigned_to;                          // 1  the person
    char section;                              // 2  kTodaySection, then kReminderSection
    Name location;                             // 3
    Name activity_name;                        // 4
    unsigned char priority_digit;              // 5  the first character of the priority
    char entry_kind;                           // 6  kTodayTimed .. kReminderFarAhead
    uint8_t reminder_day;                      // 7  the reminder date, as days after the report date,
                                               //    its true order (01/01/00 after 12/31/99); 0 today
    std::array<unsigned char, 2> half_of_day;  // 8  of the appointment time, "AM" or "PM"
    uint8_t hours;                             // 9  of the appointment time, 12 counted as 0, so
                                               //    that 12:15PM comes before 01:00PM
    uint8_t minutes;                           // 10 of the appointment time

    friend auto operator<=>(const ReportKey&, const ReportKey&) = default;
};

// The key of an activity's entry of a kind, reminder_offset days after the
// report date (0 for today's entry).
ReportKey report_key(const ActivityRecord& record, char entry_kind, int reminder_offset);

// Items added one by one and kept in blocks, so that adding one never moves
// the others (no copying as the store grows).
template <typename T, size_t kBlock>
class BlockStore {
public:
    uint32_t add(const T& item) {
        assert(size_ < UINT32_MAX);
        if (size_ % kBlock == 0) blocks_.emplace_back(new T[kBlock]);
        blocks_.back()[size_ % kBlock] = item;
        return static_cast<uint32_t>(size_++);
    }
    T& operator[](size_t index) {
        assert(index < size_);
        return blocks_[index / kBlock][index % kBlock];
    }
    const T& operator[](size_t index) const {
        assert(index < size_);
        return blocks_[index / kBlock][index % kBlock];
    }
    size_t size() const { return size_; }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

// The selected activities, kept whole for the printing.
using RecordStore = BlockStore<ActivityRecord, 4096>;

// One selected occurrence of an activity.
struct SortEntry {
    uint32_t record_index = 0;  // in DailySelection::records
    char entry_kind = kTodayUntimed;
    uint8_t reminder_offset = 0;  // 1-99 days ahead, 0 for today's entries

    bool is_reminder() const { return entry_kind >= kReminderTimed; }
};

// What the selection hands to the printing: the activities that gave at
// least one entry, as they were read, their entries in the report order, and
// the reminder days.
struct DailySelection {
    explicit DailySelection(CalendarDate report_date) : window(report_date) {}
    RecordStore records;
    std::vector<SortEntry> entries;
    ReminderWindow window;
};

// A selected activity as the sort sees it (see daily_selection.cpp).
struct SelectedActivity;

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

    // The selection, its entries sorted in the report order. Call once.
    DailySelection take_sorted();

private:
    void add_section(size_t first, size_t end, char section);
    void add_entries(const SelectedActivity& activity, char section);
    bool entry_before(const SortEntry& a, const SortEntry& b) const;

    CalendarDate report_date_;
    MonthTable report_month_;
    DailySelection selection_;
    // The selected activities, in the order of selection_.records until
    // take_sorted sorts them.
    std::vector<SelectedActivity> activities_;
    // Keys 8 to 10 of each selected activity, by its index in
    // selection_.records.
    std::vector<uint32_t> time_orders_;
    // The reminder offsets of every selected activity, in the order of
    // release.
    std::vector<uint8_t> reminder_offsets_;
    size_t entry_count_ = 0;
};

}  // namespace orviks
