// The selection and the sort of the daily activity report. Every activity
// read from the data file gives a "today's" entry when it falls due on the
// report date and a reminder entry for every day of its reminder window on
// which it falls due. Each entry keeps only what its lines print; the
// entries are sorted, stably, in the report order that ReportKey states: in
// memory when they fit in one run, otherwise in sorted runs through the
// sort work file, merged as they are printed.
#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "activity/activity_record.h"
#include "reports/schedule.h"
#include "reports/sort_work_file.h"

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

// One selected occurrence of an activity: its place in the report order and
// what its lines print, in one block of bytes (so that it sorts and goes
// through the sort work file as it is).
struct ReportEntry {
    // The ten keys of ReportKey as bytes, each in its order, then the number
    // of release (big-endian): comparing these bytes compares entries in the
    // report order, equal keys in the order of release.
    static constexpr size_t kOrderSize = 42;
    unsigned char order[kOrderSize];
    char record_key[8];
    char appointment_hours[2];
    char appointment_minutes[2];
    // The digit fields time_to_complete and money_required as numbers, read
    // once for all the entries of an activity.
    uint8_t hours_to_complete;
    uint8_t minutes_to_complete;
    uint32_t money_cents;
    char description[80];  // last: the work file leaves out its trailing blanks

    std::string_view assigned_to() const { return text(0, 10); }
    std::string_view location() const { return text(11, 10); }
    std::string_view activity_name() const { return text(21, 10); }
    std::string_view appointment_half() const { return text(34, 2); }
    char entry_kind() const { return static_cast<char>(order[32]); }
    int reminder_offset() const { return order[33]; }  // 1-99 days ahead, 0 for today's entries
    bool is_reminder() const { return entry_kind() >= kReminderTimed; }
    // The entry's ten keys again, as ReportKey states them.
    ReportKey key() const;

private:
    std::string_view text(size_t offset, size_t length) const {
        return {reinterpret_cast<const char*>(order) + offset, length};
    }
};
static_assert(sizeof(ReportEntry) == 140, "a report entry is 140 bytes, without padding");

// Entries sorted in memory at a time (about 4.6 MB): more go through the
// sort work file in sorted runs of this many.
inline constexpr size_t kEntriesPerRun = size_t{1} << 15;
// Runs sorted and written at the same time, while the next run fills.
inline constexpr size_t kSpillsAtOnce = 3;

// What the selection hands to the printing: its entries in the report order
// (in memory, or in runs of the sort work file) and the reminder days.
class DailySelection {
public:
    explicit DailySelection(CalendarDate report_date) : window(report_date) {}
    DailySelection(DailySelection&&) = default;
    DailySelection& operator=(DailySelection&&) = default;

    ReminderWindow window;
    size_t size() const { return count_; }
    // Lets the next pass give the sort work file's pages back as it reads
    // them; no pass may follow that one.
    void read_once() { read_once_ = true; }

private:
    friend class DailySelector;
    friend class SortedEntries;
    std::vector<ReportEntry> entries_;  // all of them, sorted, when they fit in one run
    std::unique_ptr<SortWorkFile> runs_;
    size_t count_ = 0;
    bool read_once_ = false;
};

// A pass over the entries of a selection in the report order; a selection
// can be passed over again, unless it is read once. The runs of the sort
// work file are parted into kMerges groups of neighbouring runs, each
// merged ahead on a thread of its own into blocks; the pass takes the first
// entry of the groups' blocks in turn (equal orders from the group of the
// earlier runs).
class SortedEntries {
public:
    explicit SortedEntries(const DailySelection& selection);
    ~SortedEntries();
    SortedEntries(const SortedEntries&) = delete;
    SortedEntries& operator=(const SortedEntries&) = delete;

    // The next entry (valid until the next call), or nullptr after the last
    // one or when the sort work file could not be read (failed()).
    const ReportEntry* next();
    bool failed() const { return failed_; }

    // The merge of many runs is the slowest stage of a long printout; two
    // halves merged side by side take each entry through a shallower tree.
    static constexpr size_t kMerges = 2;

private:
    struct Group;
    const ReportEntry* head_of(Group& group);
    bool take_block(Group& group);

    const DailySelection& selection_;
    size_t at_ = 0;  // in the selection's entries, when they are in memory
    bool failed_ = false;
    std::vector<std::unique_ptr<Group>> groups_;
#ifndef NDEBUG
    ReportEntry previous_{};  // to check the order given
    bool any_before_ = false;
#endif
};

// Releases the entries of the activities of one report date.
class DailySelector {
public:
    // The date must be a real date (see correct_report_date). Entries are
    // sorted in runs of `entries_per_run`.
    explicit DailySelector(CalendarDate report_date, size_t entries_per_run = kEntriesPerRun);
    ~DailySelector();
    DailySelector(const DailySelector&) = delete;
    DailySelector& operator=(const DailySelector&) = delete;

    // The entries of one activity, in the order in which they are released:
    // today's entry first, then the reminders by ascending date. False when
    // a full run could not go to the sort work file (failure() says why);
    // nothing more should be added then.
    bool add(const ActivityRecord& record);
    const std::string& failure() const;

    // The selection, its entries sorted in the report order; false (with
    // failure()) when the last run could not be written. Call once.
    bool take_sorted(DailySelection& selection);
    // The same, for selections that are sure to fit in memory or a work file
    // (the tests): a failure ends the program.
    DailySelection take_sorted();

    size_t entries() const { return released_; }

private:
    bool spill_run();
    bool finish_oldest_spill();
    bool finish_spills();

    CalendarDate report_date_;
    MonthTable report_month_;
    DailySelection selection_;
    size_t entries_per_run_;
    std::vector<ReportEntry> run_;  // the run being filled
    uint32_t released_ = 0;
    std::string failure_;
    // Full runs are sorted and written each on a thread of its own, at most
    // kSpillsAtOnce at a time, while the next one fills; a written run's
    // buffer is used again for a run after.
    struct SpillOutcome {
        std::vector<ReportEntry> run;
        size_t number = 0;          // of the run in the work file
        uint64_t stored_bytes = 0;  // it took there
        std::string failure;        // empty when the run was written
    };
    std::vector<ReportEntry> spare_;
    std::deque<std::future<SpillOutcome>> spills_;  // the oldest first; last, so that they are waited for first
};

// The activities read for a report, selected on a thread of their own a
// batch at a time while the next batch is read.
class SelectionThread {
public:
    explicit SelectionThread(DailySelector& selector);
    ~SelectionThread();  // waits for the batch under way
    SelectionThread(const SelectionThread&) = delete;
    SelectionThread& operator=(const SelectionThread&) = delete;

    // False once the selector has failed (see DailySelector::add).
    bool add(const ActivityRecord& record);
    // Selects what is left and waits for it; false when the selector failed.
    bool finish();

private:
    void hand_over();
    void select();

    DailySelector& selector_;
    std::vector<ActivityRecord> filling_;  // read, not yet handed over
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ActivityRecord> handed_;  // being selected
    bool busy_ = false;
    std::atomic<bool> failed_{false};  // read by add() without the lock
    bool stop_ = false;
    std::thread thread_;  // last, so that it starts once the rest is made
};

}  // namespace orviks
