// The selection of the daily activity report's entries and their order.
//
// Each entry carries its ten keys as bytes in their order (see ReportEntry),
// then its number of release, so that one comparison of bytes puts entries
// in the order of ReportKey, equal ones in the order of release. The
// entries are kept in a run of at most entries_per_run; a full run is
// sorted and goes to the sort work file, and the runs are merged as the
// report prints. A report that fits in one run is sorted in memory and
// never touches a file. In the test and sanitizer builds the order given is
// checked against ReportKey as it is read.
#include "reports/daily_selection.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/byte_words.h"
#include "base/worker_threads.h"
#include "reports/daily_totals.h"

namespace orviks {

namespace {

bool is_scheduled(const ActivityRecord& record) {
    const char frequency = record.frequency[0];
    return frequency == 'D' || frequency == 'W' || frequency == 'M';
}

char section_of(char entry_kind) { return entry_kind < kReminderTimed ? kTodaySection : kReminderSection; }

char reminder_kind(int offset, bool timed) {
    if (offset >= kFarAheadOffset) return kReminderFarAhead;
    return timed ? kReminderTimed : kReminderUntimed;
}

template <size_t N>
ReportKey::Name name_key(const char (&field)[N]) {
    static_assert(N == sizeof(ReportKey::Name));
    ReportKey::Name name;
    std::memcpy(name.data(), field, N);
    return name;
}

// Where each key stands in ReportEntry::order.
constexpr size_t kPersonAt = 0, kSectionAt = 10, kLocationAt = 11, kActivityAt = 21, kPriorityAt = 31,
                 kKindAt = 32, kReminderDayAt = 33, kHalfAt = 34, kHoursAt = 36, kMinutesAt = 37,
                 kReleaseAt = 38;
static_assert(kReleaseAt + 4 == ReportEntry::kOrderSize);

void put_key(const ReportKey& key, unsigned char* order) {
    std::memcpy(order + kPersonAt, key.assigned_to.data(), 10);
    order[kSectionAt] = static_cast<unsigned char>(key.section);
    std::memcpy(order + kLocationAt, key.location.data(), 10);
    std::memcpy(order + kActivityAt, key.activity_name.data(), 10);
    order[kPriorityAt] = key.priority_digit;
    order[kKindAt] = static_cast<unsigned char>(key.entry_kind);
    order[kReminderDayAt] = key.reminder_day;
    std::memcpy(order + kHalfAt, key.half_of_day.data(), 2);
    order[kHoursAt] = key.hours;
    order[kMinutesAt] = key.minutes;
}

[[maybe_unused]] uint32_t release_of(const ReportEntry& entry) {
    const unsigned char* at = entry.order + kReleaseAt;
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// Eight bytes of an entry's order as a number, the first the most
// significant: comparing the numbers compares the bytes.
uint64_t order_word(const ReportEntry& entry, size_t offset) {
    return byte_words::load_in_byte_order(entry.order + offset);
}

// An entry of a run as the sort moves it: its order bytes as numbers, and
// its place in the run; comparing the numbers in turn compares the bytes.
struct RunOrder {
    std::array<uint64_t, 5> words;  // order bytes 0-39
    uint32_t last;                   // bytes 40 and 41
    uint32_t index;

    friend bool operator<(const RunOrder& a, const RunOrder& b) {
        for (size_t w = 0; w < a.words.size(); ++w)
            if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
        return a.last < b.last;
    }
};
static_assert(ReportEntry::kOrderSize == 5 * 8 + 2);

// Entries merged per block handed to the printing, and the blocks that may
// wait for it.
constexpr size_t kEntriesPerBlock = 2048;
constexpr size_t kBlocksAhead = 4;

// The read buffers of all the runs of a merge together, in bytes.
constexpr size_t kMergeBufferBytes = size_t{16} << 20;

// What an entry must be: today's with no offset, a reminder within the
// reminder window, and of the kind its offset asks for.
[[maybe_unused]] bool is_sound(const ReportEntry& entry, const ReminderWindow& window) {
    if (!entry.is_reminder()) return entry.reminder_offset() == 0 && entry.entry_kind() >= kTodayTimed;
    return entry.reminder_offset() >= 1 && entry.reminder_offset() <= window.length() &&
           (entry.reminder_offset() >= kFarAheadOffset) == (entry.entry_kind() == kReminderFarAhead) &&
           entry.entry_kind() <= kReminderFarAhead;
}

}  // namespace

ReportKey report_key(const ActivityRecord& record, char entry_kind, int reminder_offset) {
    assert(reminder_offset >= 0 && reminder_offset <= kLongestWindow);
    const int hours = digit_field_value(record.appointment_hours, sizeof record.appointment_hours);
    const int minutes = digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes);
    ReportKey key;
    key.assigned_to = name_key(record.assigned_to);
    key.section = section_of(entry_kind);
    key.location = name_key(record.location);
    key.activity_name = name_key(record.activity_name);
    key.priority_digit = static_cast<unsigned char>(record.priority[0]);
    key.entry_kind = entry_kind;
    key.reminder_day = static_cast<uint8_t>(reminder_offset);
    key.half_of_day = {static_cast<unsigned char>(record.appointment_half[0]),
                       static_cast<unsigned char>(record.appointment_half[1])};
    key.hours = static_cast<uint8_t>(hours == 12 ? 0 : hours);
    key.minutes = static_cast<uint8_t>(minutes);
    return key;
}

ReportKey ReportEntry::key() const {
    ReportKey key;
    std::memcpy(key.assigned_to.data(), order + kPersonAt, 10);
    key.section = static_cast<char>(order[kSectionAt]);
    std::memcpy(key.location.data(), order + kLocationAt, 10);
    std::memcpy(key.activity_name.data(), order + kActivityAt, 10);
    key.priority_digit = order[kPriorityAt];
    key.entry_kind = static_cast<char>(order[kKindAt]);
    key.reminder_day = order[kReminderDayAt];
    std::memcpy(key.half_of_day.data(), order + kHalfAt, 2);
    key.hours = order[kHoursAt];
    key.minutes = order[kMinutesAt];
    return key;
}

DailySelector::DailySelector(CalendarDate report_date, size_t entries_per_run)
    : report_date_(report_date),
      report_month_(build_month_table(report_date.mm, report_date.yy)),
      selection_(report_date),
      entries_per_run_(std::max<size_t>(entries_per_run, 1)) {
    run_.reserve(std::min(entries_per_run_, kEntriesPerRun));
}

const std::string& DailySelector::failure() const { return failure_; }

bool DailySelector::add(const ActivityRecord& record) {
    if (!failure_.empty()) return false;
    if (!is_scheduled(record)) return true;
    const bool today = is_due_on(record, report_month_, report_date_.dd);
    const ReminderWindow& window = selection_.window;
    uint8_t offsets[kLongestWindow];
    int reminders = 0;
    const int days = std::min(digit_field_value(record.reminder_days, sizeof record.reminder_days), window.length());
    for (int n = 1; n <= days; ++n)
        if (window.is_due(record, n)) offsets[reminders++] = static_cast<uint8_t>(n);
    if (!today && reminders == 0) return true;

    // The keys of its today's entry; all but 2, 6 and 7 are those of each of
    // its entries, and all it prints is the same in each.
    const bool timed = has_appointment_time(record);
    ReportEntry entry;
    put_key(report_key(record, timed ? kTodayTimed : kTodayUntimed, 0), entry.order);
    std::memcpy(entry.record_key, record.record_key, sizeof entry.record_key);
    std::memcpy(entry.description, record.description, sizeof entry.description);
    std::memcpy(entry.appointment_hours, record.appointment_hours, 2);
    std::memcpy(entry.appointment_minutes, record.appointment_minutes, 2);
    const TotalsItem item(record);
    entry.hours_to_complete = static_cast<uint8_t>(item.hours);
    entry.minutes_to_complete = static_cast<uint8_t>(item.minutes);
    entry.money_cents = static_cast<uint32_t>(item.money_cents);

    const auto release = [this](ReportEntry& released) {
        assert(released_ < UINT32_MAX);
        unsigned char* at = released.order + kReleaseAt;
        at[0] = static_cast<unsigned char>(released_ >> 24);
        at[1] = static_cast<unsigned char>(released_ >> 16);
        at[2] = static_cast<unsigned char>(released_ >> 8);
        at[3] = static_cast<unsigned char>(released_);
        ++released_;
        assert(is_sound(released, selection_.window));
        run_.push_back(released);
        return run_.size() < entries_per_run_ || spill_run();
    };
    if (today && !release(entry)) return false;
    entry.order[kSectionAt] = static_cast<unsigned char>(kReminderSection);
    for (int i = 0; i < reminders; ++i) {
        entry.order[kKindAt] = static_cast<unsigned char>(reminder_kind(offsets[i], timed));
        entry.order[kReminderDayAt] = offsets[i];
        if (!release(entry)) return false;
    }
    return true;
}

namespace {

// The order of a run's entries: their places in the run, sorted.
std::vector<RunOrder> sorted_order(const std::vector<ReportEntry>& run) {
    std::vector<RunOrder> orders(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
        RunOrder& order = orders[i];
        for (size_t w = 0; w < order.words.size(); ++w) order.words[w] = order_word(run[i], 8 * w);
        order.last = uint32_t{run[i].order[40]} << 8 | run[i].order[41];
        order.index = static_cast<uint32_t>(i);
    }
    std::sort(orders.begin(), orders.end());
    return orders;
}

// A run sorted into its place in the work file; false, with `failure`,
// when it could not be written.
bool write_sorted_run(const std::vector<ReportEntry>& run, SortWorkFile::RunWriter& writer, std::string& failure) {
    // The entries are taken from all over the run: each is fetched into the
    // cache a few entries before it is wanted.
    constexpr size_t kFetchAhead = 8;
    const std::vector<RunOrder> orders = sorted_order(run);
    for (size_t i = 0; i < orders.size(); ++i) {
        if (i + kFetchAhead < orders.size()) {
            const char* ahead = reinterpret_cast<const char*>(&run[orders[i + kFetchAhead].index]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        if (!writer.add(reinterpret_cast<const char*>(&run[orders[i].index]), failure)) return false;
    }
    return writer.finish(failure);
}

}  // namespace

DailySelector::~DailySelector() = default;

// Gives the full run its place in the work file and hands it to a thread
// that sorts and writes it, once fewer than kSpillsAtOnce are under way.
bool DailySelector::spill_run() {
    if (spills_.size() >= kSpillsAtOnce && !finish_oldest_spill()) return false;
    if (!selection_.runs_)
        selection_.runs_ = std::make_unique<SortWorkFile>(sizeof(ReportEntry), ReportEntry::kOrderSize);
    const SortWorkFile& file = *selection_.runs_;
    size_t number = 0;
    uint64_t place = 0;
    if (!selection_.runs_->place_run(run_.size(), number, place)) {
        failure_ = file.failure();
        return false;
    }
    std::vector<ReportEntry> next = std::move(spare_);
    spare_ = {};
    next.clear();
    next.reserve(entries_per_run_);
    spills_.push_back(std::async(std::launch::async, [run = std::move(run_), number, place, &file]() mutable {
        take_no_signals();
        SpillOutcome outcome;
        SortWorkFile::RunWriter writer(file, place);
        write_sorted_run(run, writer, outcome.failure);
        outcome.run = std::move(run);
        outcome.number = number;
        outcome.stored_bytes = writer.stored_bytes();
        return outcome;
    }));
    run_ = std::move(next);
    return true;
}

// Waits for the oldest run under way; false (with failure_) when it failed.
bool DailySelector::finish_oldest_spill() {
    SpillOutcome outcome = spills_.front().get();
    spills_.pop_front();
    spare_ = std::move(outcome.run);
    if (outcome.failure.empty()) {
        selection_.runs_->run_written(outcome.number, outcome.stored_bytes);
        return true;
    }
    if (failure_.empty()) failure_ = std::move(outcome.failure);
    return false;
}

// Waits for every run under way; false (with failure_) when one failed.
bool DailySelector::finish_spills() {
    bool written = true;
    while (!spills_.empty()) written = finish_oldest_spill() && written;
    return written;
}

bool DailySelector::take_sorted(DailySelection& selection) {
    if (!failure_.empty()) return false;
    if (!selection_.runs_) {
        const std::vector<RunOrder> orders = sorted_order(run_);
        selection_.entries_.reserve(run_.size());
        for (const RunOrder& order : orders) selection_.entries_.push_back(run_[order.index]);
    } else if ((!run_.empty() && !spill_run()) || !finish_spills()) {
        return false;
    }
    run_ = {};
    spare_ = {};
    selection_.count_ = released_;
    selection = std::move(selection_);
    return true;
}

DailySelection DailySelector::take_sorted() {
    DailySelection selection(report_date_);
    if (!take_sorted(selection)) {
        std::fprintf(stderr, "daily report: %s\n", failure_.c_str());
        std::abort();
    }
    return selection;
}

// A group of runs merged on its own thread into blocks for the pass: at
// most kBlocksAhead wait; an empty block ends the merge.
struct SortedEntries::Group {
    Group(const SortWorkFile& file, size_t first, size_t last, size_t buffer_bytes, SortWorkFile::AfterReading after)
        : merge(file, first, last, buffer_bytes, after), thread([this] { merge_ahead(); }) {}
    ~Group() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void merge_ahead();

    SortWorkFile::Merge merge;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<ReportEntry>> ready;
    std::vector<std::vector<ReportEntry>> spare;  // blocks passed over, for use again
    bool ended = false;   // the merge gave its last block
    bool failed = false;  // the work file could not be read
    bool stop = false;    // the pass ends early
    // The pass's own, on a cache line of their own (the pass writes them
    // at every entry): the block it takes entries from, and whether the
    // group has given its last.
    alignas(64) std::vector<ReportEntry> block;
    size_t at = 0;
    bool done = false;
    std::thread thread;  // last, so that it starts once the rest is made
};

SortedEntries::SortedEntries(const DailySelection& selection) : selection_(selection) {
    if (!selection.runs_) return;
    const size_t runs = selection.runs_->runs();
    const size_t per_run = kMergeBufferBytes / std::max<size_t>(runs, 1);
    const size_t buffer_bytes = std::clamp<size_t>(per_run, 64 * sizeof(ReportEntry), 4096 * sizeof(ReportEntry));
    const size_t groups = std::clamp<size_t>(runs, 1, kMerges);
    const auto after = selection.read_once_ ? SortWorkFile::AfterReading::give_back : SortWorkFile::AfterReading::keep;
    for (size_t g = 0; g < groups; ++g)
        groups_.push_back(std::make_unique<Group>(*selection.runs_, runs * g / groups, runs * (g + 1) / groups,
                                                  buffer_bytes, after));
}

SortedEntries::~SortedEntries() = default;

void SortedEntries::Group::merge_ahead() {
    take_no_signals();
    for (;;) {
        std::vector<ReportEntry> next_block;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                next_block = std::move(spare.back());
                spare.pop_back();
            }
        }
        next_block.clear();
        next_block.reserve(kEntriesPerBlock);
        while (next_block.size() < kEntriesPerBlock) {
            const char* entry = merge.next();
            if (entry == nullptr) break;
            next_block.push_back(*reinterpret_cast<const ReportEntry*>(entry));
        }
        const bool last = next_block.size() < kEntriesPerBlock;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stop || ready.size() < kBlocksAhead; });
        if (stop) return;
        if (!next_block.empty()) ready.push_back(std::move(next_block));
        if (last) {
            ended = true;
            failed = merge.failed();
        }
        changed.notify_all();
        if (last) return;
    }
}

// The group's next block into its block; false after the last one.
bool SortedEntries::take_block(Group& group) {
    std::unique_lock<std::mutex> lock(group.mutex);
    if (!group.block.empty()) group.spare.push_back(std::move(group.block));
    group.block = {};
    group.changed.wait(lock, [&group] { return !group.ready.empty() || group.ended; });
    if (group.ready.empty()) {
        failed_ = failed_ || group.failed;
        return false;
    }
    group.block = std::move(group.ready.front());
    group.ready.pop_front();
    group.changed.notify_all();
    group.at = 0;
    return true;
}

// The group's next entry, or nullptr after its last.
const ReportEntry* SortedEntries::head_of(Group& group) {
    if (group.at < group.block.size()) return &group.block[group.at];
    if (group.done) return nullptr;
    if (take_block(group)) return &group.block[group.at];
    group.done = true;
    return nullptr;
}

const ReportEntry* SortedEntries::next() {
    const ReportEntry* entry = nullptr;
    if (!groups_.empty()) {
        Group* from = nullptr;
        for (const std::unique_ptr<Group>& group : groups_) {
            const ReportEntry* head = head_of(*group);
            if (head == nullptr) continue;
            if (entry == nullptr || std::memcmp(head->order, entry->order, ReportEntry::kOrderSize) < 0) {
                entry = head;
                from = group.get();
            }
        }
        // A group that could not be read ends the pass, whatever the others hold.
        if (failed_) return nullptr;
        if (from != nullptr) ++from->at;
    } else if (at_ < selection_.entries_.size()) {
        entry = &selection_.entries_[at_++];
    }
#ifndef NDEBUG
    // The order given is that of ReportKey, equal keys in the order of release.
    if (entry != nullptr) {
        if (any_before_) {
            const ReportKey before = previous_.key(), key = entry->key();
            assert(before < key || (before == key && release_of(previous_) < release_of(*entry)));
        }
        previous_ = *entry;
        any_before_ = true;
    }
#endif
    return entry;
}

}  // namespace orviks

namespace orviks {

namespace {

// Records per batch handed to the selection's thread.
constexpr size_t kRecordsPerBatch = 4096;

}  // namespace

SelectionThread::SelectionThread(DailySelector& selector)
    : selector_(selector), thread_([this] { select(); }) {
    filling_.reserve(kRecordsPerBatch);
}

SelectionThread::~SelectionThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SelectionThread::select() {
    take_no_signals();
    // Taken once: the reading thread writes filling_, beside it, at every
    // record.
    DailySelector& selector = selector_;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || busy_; });
        if (!busy_) return;
        lock.unlock();
        bool selected = true;
        for (const ActivityRecord& record : handed_) {
            selected = selector.add(record);
            if (!selected) break;
        }
        lock.lock();
        if (!selected) failed_ = true;
        handed_.clear();
        busy_ = false;
        changed_.notify_all();
    }
}

// Waits for the batch under way, then hands over the one read since.
void SelectionThread::hand_over() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failed_ || filling_.empty()) return;
    handed_.swap(filling_);
    busy_ = true;
    changed_.notify_all();
}

bool SelectionThread::add(const ActivityRecord& record) {
    filling_.push_back(record);
    if (filling_.size() >= kRecordsPerBatch) {
        hand_over();
        filling_.reserve(kRecordsPerBatch);
    }
    return !failed_;
}

bool SelectionThread::finish() {
    hand_over();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return !failed_;
}

}  // namespace orviks
