// The selection of the daily activity report's entries and their order.
//
// The entries reach the order of ReportKey without being sorted on all ten
// keys. Keys 1, 3, 4 and 5 (person, location, activity name, priority digit)
// are the activity's own, the same in all its entries; key 2, the section,
// follows from the entry kind; keys 6 to 10 are the entry's own. So:
//   1. the selected activities are sorted once on keys 1, 3, 4 and 5
//      (ActivityOrder);
//   2. each person's activities (equal in key 1) are walked twice, for
//      today's entries and then for the reminders: key 2;
//   3. inside a section, the entries of each group of activities equal in
//      keys 3 to 5 are sorted on keys 6 to 10 (entry_order), equal ones in
//      the order of release, which is that of their activities' records.
// In the test and sanitizer builds the result is checked against ReportKey.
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

// Eight bytes as a number, the first one the most significant.
uint64_t big_endian_word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// Keys 1, 3, 4 and 5 of a ReportKey side by side (10, 10, 10 and 1 bytes,
// and a zero) read as four big-endian numbers, so that comparing the
// numbers in turn compares the bytes in turn, eight at a time.
class ActivityOrder {
public:
    explicit ActivityOrder(const ReportKey& key) {
        unsigned char bytes[32] = {};
        unsigned char* to = std::copy(key.assigned_to.begin(), key.assigned_to.end(), bytes);
        to = std::copy(key.location.begin(), key.location.end(), to);
        to = std::copy(key.activity_name.begin(), key.activity_name.end(), to);
        *to = key.priority_digit;
        for (size_t w = 0; w < words_.size(); ++w) words_[w] = big_endian_word(bytes + 8 * w);
    }

    // Key 1 alone, the first ten bytes: word 0 and the top 16 bits of word 1.
    bool same_person(const ActivityOrder& other) const {
        return words_[0] == other.words_[0] && words_[1] >> 48 == other.words_[1] >> 48;
    }

    friend auto operator<=>(const ActivityOrder&, const ActivityOrder&) = default;

private:
    std::array<uint64_t, 4> words_;
};

// Keys 8 to 10 of a ReportKey in one number, a byte each (the half of day
// two), the major key in the high bytes.
uint32_t time_order(const ReportKey& key) {
    return uint32_t{key.half_of_day[0]} << 24 | uint32_t{key.half_of_day[1]} << 16 | uint32_t{key.hours} << 8 |
           key.minutes;
}

// Keys 6 to 10 of an entry in one number, in the same way: its kind, its
// reminder day and the time_order of its activity.
uint64_t entry_order(char entry_kind, int reminder_day, uint32_t time) {
    return uint64_t{static_cast<unsigned char>(entry_kind)} << 40 | uint64_t(reminder_day) << 32 | time;
}

ReportKey key_of(const DailySelection& selection, const SortEntry& entry) {
    return report_key(selection.records[entry.record_index], entry.entry_kind, entry.reminder_offset);
}

// What an entry must be: of a selected activity; today's with no offset, a
// reminder within the reminder window, and of the kind its offset asks for.
[[maybe_unused]] bool is_sound(const DailySelection& selection, const SortEntry& entry) {
    if (entry.record_index >= selection.records.size()) return false;
    if (!entry.is_reminder()) return entry.reminder_offset == 0 && entry.entry_kind >= kTodayTimed;
    return entry.reminder_offset >= 1 && entry.reminder_offset <= selection.window.length() &&
           (entry.reminder_offset >= kFarAheadOffset) == (entry.entry_kind == kReminderFarAhead) &&
           entry.entry_kind <= kReminderFarAhead;
}

// Whether the entries are in the order of ReportKey, those with equal keys
// in the order of release: by activity, as each activity's own entries
// never share a key.
[[maybe_unused]] bool is_in_report_order(const DailySelection& selection) {
    const std::vector<SortEntry>& entries = selection.entries;
    for (size_t i = 1; i < entries.size(); ++i) {
        const ReportKey before = key_of(selection, entries[i - 1]), key = key_of(selection, entries[i]);
        if (key < before) return false;
        if (key == before && entries[i - 1].record_index >= entries[i].record_index) return false;
    }
    return true;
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

// A selected activity: its keys 1, 3, 4 and 5, and what makes its entries.
struct SelectedActivity {
    ActivityOrder order;
    uint32_t record_index;    // in the selection's records: the order of release
    uint32_t first_reminder;  // its offsets in DailySelector::reminder_offsets_
    uint8_t reminders;
    bool due_today;
    bool timed;  // it has an appointment time

    // Equal ones by record too: then the entries of a group are released
    // in the order of their records, and its sort has less to move.
    friend bool operator<(const SelectedActivity& a, const SelectedActivity& b) {
        const auto order = a.order <=> b.order;
        return order != 0 ? order < 0 : a.record_index < b.record_index;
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
    const size_t first_reminder = reminder_offsets_.size();
    const ReminderWindow& window = selection_.window;
    const int days = std::min(digit_field_value(record.reminder_days, sizeof record.reminder_days), window.length());
    for (int n = 1; n <= days; ++n)
        if (window.is_due(record, n)) reminder_offsets_.push_back(static_cast<uint8_t>(n));
    const size_t reminders = reminder_offsets_.size() - first_reminder;
    if (!today && reminders == 0) return;

    const bool timed = has_appointment_time(record);
    // The keys of its today's entry; all but 2, 6 and 7 are those of each
    // of its entries.
    const ReportKey key = report_key(record, timed ? kTodayTimed : kTodayUntimed, 0);
    const uint32_t index = selection_.records.add(record);
    activities_.push_back({ActivityOrder(key), index, static_cast<uint32_t>(first_reminder),
                           static_cast<uint8_t>(reminders), today, timed});
    time_orders_.push_back(time_order(key));
    entry_count_ += (today ? 1 : 0) + reminders;
}

// Keys 6 to 10, then the order of release.
bool DailySelector::entry_before(const SortEntry& a, const SortEntry& b) const {
    const uint64_t order_a = entry_order(a.entry_kind, a.reminder_offset, time_orders_[a.record_index]);
    const uint64_t order_b = entry_order(b.entry_kind, b.reminder_offset, time_orders_[b.record_index]);
    return order_a != order_b ? order_a < order_b : a.record_index < b.record_index;
}

// The entries of one activity in one section, in the order of release.
void DailySelector::add_entries(const SelectedActivity& activity, char section) {
    std::vector<SortEntry>& entries = selection_.entries;
    if (section == kTodaySection) {
        if (activity.due_today)
            entries.push_back({activity.record_index, activity.timed ? kTodayTimed : kTodayUntimed, 0});
    } else {
        const uint8_t* offsets = reminder_offsets_.data() + activity.first_reminder;
        for (const uint8_t* offset = offsets; offset < offsets + activity.reminders; ++offset)
            entries.push_back({activity.record_index, reminder_kind(*offset, activity.timed), *offset});
    }
    assert(entries.empty() || is_sound(selection_, entries.back()));
}

// The entries of one section of the person of activities_[first, end).
void DailySelector::add_section(size_t first, size_t end, char section) {
    std::vector<SortEntry>& entries = selection_.entries;
    for (size_t group = first; group < end;) {
        const size_t from = entries.size();
        size_t next = group;
        for (; next < end && activities_[next].order == activities_[group].order; ++next)
            add_entries(activities_[next], section);
        // One activity's entries come in the order of keys 6 and 7 already.
        if (next - group > 1)
            std::sort(entries.begin() + static_cast<ptrdiff_t>(from), entries.end(),
                      [this](const SortEntry& a, const SortEntry& b) { return entry_before(a, b); });
        group = next;
    }
}

DailySelection DailySelector::take_sorted() {
    std::sort(activities_.begin(), activities_.end());
    selection_.entries.reserve(entry_count_);
    for (size_t first = 0; first < activities_.size();) {
        size_t end = first + 1;
        while (end < activities_.size() && activities_[end].order.same_person(activities_[first].order)) ++end;
        add_section(first, end, kTodaySection);
        add_section(first, end, kReminderSection);
        first = end;
    }
    assert(selection_.entries.size() == entry_count_);
    assert(is_in_report_order(selection_));
    activities_ = {};
    time_orders_ = {};
    reminder_offsets_ = {};
    return std::move(selection_);
}

}  // namespace orviks
