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

// The last keys of the order key, in 30 bits: the half of day (its two
// characters, 16 bits), then the appointment time within its half (HHMM as
// a number below 10000, 14 bits, with 12 counted as 0).
constexpr int kTimeBits = 14;
uint32_t time_key(const ActivityRecord& record) {
    const int hours = digit_field_value(record.appointment_hours, sizeof record.appointment_hours);
    const int minutes = digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes);
    const uint32_t half = static_cast<uint32_t>(static_cast<unsigned char>(record.appointment_half[0])) << 8 |
                          static_cast<unsigned char>(record.appointment_half[1]);
    return half << kTimeBits | static_cast<uint32_t>((hours == 12 ? 0 : hours) * 100 + minutes);
}

// The order key: the entry kind, the reminder offset, then the time key.
uint64_t order_key(uint32_t time, char kind, int offset) {
    return static_cast<uint64_t>(static_cast<unsigned char>(kind)) << 48 |
           static_cast<uint64_t>(offset) << 40 | time;
}

uint64_t big_endian_word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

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

// The group of a selected activity in the report order: person, location,
// activity name and the first digit of its priority, 31 characters held as
// four big-endian words, so that comparing the words compares the
// characters; and what is needed to make its entries, apart from its
// reminder days.
struct SelectedGroup {
    uint64_t words[4];
    uint32_t record_index;
    uint32_t time : 30;      // time_key()
    uint32_t has_today : 1;  // it falls due on the report date
    uint32_t timed : 1;      // it has an appointment time

    SelectedGroup(const ActivityRecord& record, uint32_t index, bool today)
        : record_index(index),
          time(time_key(record)),
          has_today(today),
          timed(has_appointment_time(record)) {
        unsigned char text[32] = {};
        std::memcpy(text, record.assigned_to, 10);
        std::memcpy(text + 10, record.location, 10);
        std::memcpy(text + 20, record.activity_name, 10);
        text[30] = static_cast<unsigned char>(record.priority[0]);
        for (int w = 0; w < 4; ++w) words[w] = big_endian_word(text + 8 * w);
    }
    bool same_person(const SelectedGroup& other) const {
        // The person is the first 10 characters: word 0 and the top two
        // bytes of word 1.
        return words[0] == other.words[0] && (words[1] >> 48) == (other.words[1] >> 48);
    }
    bool same_group(const SelectedGroup& other) const { return std::equal(words, words + 4, other.words); }
    // By the group, then by the order of selection.
    friend bool operator<(const SelectedGroup& a, const SelectedGroup& b) {
        for (int w = 0; w < 4; ++w)
            if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
        return a.record_index < b.record_index;
    }
};

DailySelector::DailySelector(CalendarDate report_date)
    : report_date_(report_date),
      report_month_(build_month_table(report_date.mm, report_date.yy)),
      selection_(report_date) {}

DailySelector::~DailySelector() = default;

void DailySelector::add(const ActivityRecord& record) {
    if (!is_scheduled(record)) return;
    const bool today = is_due_on(record, report_month_, report_date_.dd);
    ReminderDays days;
    int reminders = 0;
    const int window = std::min(digit_field_value(record.reminder_days, sizeof record.reminder_days),
                                selection_.window.length());
    for (int n = 1; n <= window; ++n) {
        if (!selection_.window.is_due(record, n)) continue;
        days.bits[(n - 1) / 64] |= uint64_t{1} << ((n - 1) % 64);
        ++reminders;
    }
    if (!today && reminders == 0) return;

    const uint32_t index = selection_.records.add(record);
    groups_.emplace_back(record, index, today);
    reminder_days_.push_back(days);
    entry_count_ += (today ? 1 : 0) + static_cast<size_t>(reminders);
}

// The groups of the selected activities are sorted once; walking them person
// by person, first for today's entries and then for the reminders, gives the
// entries in the order of person, section and group. Inside a group the
// entries are sorted stably by their order key; the activities of a group are
// walked in the order of selection and each one's reminders by ascending
// date, so equal entries keep the order in which they were released.
DailySelection DailySelector::take_sorted() {
    std::sort(groups_.begin(), groups_.end());

    std::vector<SortEntry>& entries = selection_.entries;
    entries.reserve(entry_count_);
    const auto add_entry = [&entries](const SelectedGroup& group, char kind, int offset) {
        SortEntry entry;
        entry.order_key = order_key(group.time, kind, offset);
        entry.record_index = group.record_index;
        entry.entry_kind = kind;
        entry.reminder_offset = static_cast<uint8_t>(offset);
        entries.push_back(entry);
    };
    const auto add_reminders = [&](const SelectedGroup& group) {
        const ReminderDays& days = reminder_days_[group.record_index];
        for (int word = 0; word < 2; ++word) {
            for (uint64_t bits = days.bits[word]; bits != 0; bits &= bits - 1) {
                const int n = 64 * word + std::countr_zero(bits) + 1;
                char kind = kReminderFarAhead;
                if (n < kFarAheadOffset) kind = group.timed ? kReminderTimed : kReminderUntimed;
                add_entry(group, kind, n);
            }
        }
    };
    // The entries of one section of groups_[from, to), sorted inside each
    // group.
    const auto add_section = [&](size_t from, size_t to, bool reminders) {
        size_t run = entries.size();
        for (size_t g = from; g < to; ++g) {
            if (g > from && !groups_[g].same_group(groups_[g - 1])) {
                stable_sort_run(entries.data() + run, entries.data() + entries.size());
                run = entries.size();
            }
            const SelectedGroup& group = groups_[g];
            if (reminders) add_reminders(group);
            else if (group.has_today) add_entry(group, group.timed ? kTodayTimed : kTodayUntimed, 0);
        }
        stable_sort_run(entries.data() + run, entries.data() + entries.size());
    };
    for (size_t person = 0; person < groups_.size();) {
        size_t next = person + 1;
        while (next < groups_.size() && groups_[next].same_person(groups_[person])) ++next;
        add_section(person, next, false);
        add_section(person, next, true);
        person = next;
    }
    groups_ = {};
    reminder_days_ = {};
    return std::move(selection_);
}

}  // namespace orviks
