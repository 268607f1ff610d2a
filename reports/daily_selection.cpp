// The selection of the daily activity report's entries and their order.
#include "reports/daily_selection.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orviks {

namespace {

bool is_scheduled(const ActivityRecord& record) {
    const char frequency = record.frequency[0];
    return frequency == 'D' || frequency == 'W' || frequency == 'M';
}

// The last keys of the order key: the half of day, then the appointment
// time within its half (HHMM as a number, 12 counted as 0).
uint64_t time_key(const ActivityRecord& record) {
    const int hours = digit_field_value(record.appointment_hours, sizeof record.appointment_hours);
    const int minutes = digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes);
    const uint64_t half = static_cast<uint64_t>(static_cast<unsigned char>(record.appointment_half[0])) << 8 |
                          static_cast<unsigned char>(record.appointment_half[1]);
    return half << 16 | static_cast<uint64_t>((hours == 12 ? 0 : hours) * 100 + minutes);
}

// The order key: the entry kind, the reminder offset, then the time key.
uint64_t order_key(uint64_t time, char kind, int offset) {
    return static_cast<uint64_t>(static_cast<unsigned char>(kind)) << 48 |
           static_cast<uint64_t>(offset) << 40 | time;
}

uint64_t big_endian_word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// The group of an activity in the report order: person, location, activity
// name and the first digit of its priority, 31 characters held as four
// big-endian words, so that comparing the words compares the characters.
// It carries where the record's entries are, so that walking the sorted
// keys needs no other lookup.
struct GroupKey {
    uint64_t words[4];
    uint32_t record_index;
    uint32_t first_entry;  // the record's entries in the order released:
    uint8_t entry_count;   // today's entry first, if there is one
    bool has_today;

    GroupKey(const ActivityRecord& record, uint32_t index, uint32_t first, uint8_t count, bool today)
        : record_index(index), first_entry(first), entry_count(count), has_today(today) {
        unsigned char text[32] = {};
        std::memcpy(text, record.assigned_to, 10);
        std::memcpy(text + 10, record.location, 10);
        std::memcpy(text + 20, record.activity_name, 10);
        text[30] = static_cast<unsigned char>(record.priority[0]);
        for (int w = 0; w < 4; ++w) words[w] = big_endian_word(text + 8 * w);
    }
    bool same_person(const GroupKey& other) const {
        // The person is the first 10 characters: word 0 and the top two
        // bytes of word 1.
        return words[0] == other.words[0] && (words[1] >> 48) == (other.words[1] >> 48);
    }
    bool same_group(const GroupKey& other) const {
        return std::equal(words, words + 4, other.words);
    }
    // By the group, then by the order of release.
    friend bool operator<(const GroupKey& a, const GroupKey& b) {
        for (int w = 0; w < 4; ++w)
            if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
        return a.record_index < b.record_index;
    }
};

bool by_order_key(const SortEntry& a, const SortEntry& b) { return a.order_key < b.order_key; }

// Sorts a short run stably by insertion, a long one with std::stable_sort.
void stable_sort_run(SortEntry* first, SortEntry* last) {
    constexpr ptrdiff_t kShortRun = 16;
    if (last - first > kShortRun) {
        std::stable_sort(first, last, by_order_key);
        return;
    }
    for (SortEntry* next = first + 1; next < last; ++next) {
        const SortEntry entry = *next;
        SortEntry* to = next;
        for (; to > first && by_order_key(entry, to[-1]); --to) *to = to[-1];
        *to = entry;
    }
}

}  // namespace

ReminderWindow::ReminderWindow(CalendarDate report_date) {
    tables_.push_back(build_month_table(report_date.mm, report_date.yy));
    CalendarDate date = report_date;
    days_[0] = {date, 0};
    for (int n = 1; n <= kLongestWindow; ++n) {
        if (is_last_day_of_window(date)) break;  // the next day has no two-digit year
        date = next_day(date);
        if (date.mm != tables_.back().mm || date.yy != tables_.back().yy)
            tables_.push_back(build_month_table(date.mm, date.yy));
        days_[n] = {date, static_cast<int>(tables_.size()) - 1};
        length_ = n;
    }
}

DailySelector::DailySelector(CalendarDate report_date)
    : report_date_(report_date),
      report_month_(build_month_table(report_date.mm, report_date.yy)),
      selection_(report_date) {}

void DailySelector::add(const ActivityRecord& record) {
    if (!is_scheduled(record)) return;
    const size_t entries_before = released_.size();
    const bool timed = has_appointment_time(record);
    const uint64_t time = time_key(record);

    if (is_due_on(record, report_month_, report_date_.dd))
        release(time, kTodaySection, timed ? kTodayTimed : kTodayUntimed, 0);
    const int window = std::min(digit_field_value(record.reminder_days, sizeof record.reminder_days),
                                selection_.window.length());
    for (int n = 1; n <= window; ++n) {
        if (!selection_.window.is_due(record, n)) continue;
        char kind = kReminderFarAhead;
        if (n < kFarAheadOffset) kind = timed ? kReminderTimed : kReminderUntimed;
        release(time, kReminderSection, kind, n);
    }

    if (released_.size() != entries_before) {
        selection_.records.add(record);
        first_entry_.push_back(static_cast<uint32_t>(entries_before));
    }
}

void DailySelector::release(uint64_t time, char section, char kind, int offset) {
    SortEntry entry;
    entry.order_key = order_key(time, kind, offset);
    // The record is stored after its entries, at the index it will have.
    entry.record_index = static_cast<uint32_t>(selection_.records.size());
    entry.section = section;
    entry.entry_kind = kind;
    entry.reminder_offset = static_cast<uint8_t>(offset);
    released_.add(entry);
}

// The groups of the selected activities are sorted once; walking them person
// by person, first for today's entries and then for the reminders, gives the
// entries in the order of person, section and group. Inside a group the
// entries are sorted stably by their order key; the records of a group are
// walked in the order of release, so equal entries keep that order.
DailySelection DailySelector::take_sorted() {
    const RecordStore& records = selection_.records;
    first_entry_.push_back(static_cast<uint32_t>(released_.size()));

    std::vector<GroupKey> groups;
    groups.reserve(records.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        const uint32_t first = first_entry_[i];
        const auto count = static_cast<uint8_t>(first_entry_[i + 1] - first);
        groups.emplace_back(records[i], i, first, count, !released_[first].is_reminder());
    }
    first_entry_ = {};
    std::sort(groups.begin(), groups.end());

    std::vector<SortEntry>& entries = selection_.entries;
    entries.reserve(released_.size());
    // Appends the entries of one section of the records groups[from, to),
    // sorted inside each group.
    const auto append_section = [&](size_t from, size_t to, char section) {
        size_t run = entries.size();
        for (size_t g = from; g < to; ++g) {
            if (g > from && !groups[g].same_group(groups[g - 1])) {
                stable_sort_run(entries.data() + run, entries.data() + entries.size());
                run = entries.size();
            }
            const GroupKey& key = groups[g];
            if (section == kTodaySection) {
                if (key.has_today) entries.push_back(released_[key.first_entry]);
            } else {
                const uint32_t end = key.first_entry + key.entry_count;
                for (uint32_t e = key.first_entry + (key.has_today ? 1 : 0); e < end; ++e)
                    entries.push_back(released_[e]);
            }
        }
        stable_sort_run(entries.data() + run, entries.data() + entries.size());
    };
    for (size_t person = 0; person < groups.size();) {
        size_t next = person + 1;
        while (next < groups.size() && groups[next].same_person(groups[person])) ++next;
        append_section(person, next, kTodaySection);
        append_section(person, next, kReminderSection);
        person = next;
    }
    released_.clear();
    return std::move(selection_);
}

}  // namespace orviks
