// The selection of the daily activity report's entries and their order.
#include "reports/daily_selection.h"

#include <algorithm>
#include <cstring>

#include "reports/calendar.h"

namespace orviks {

namespace {

template <size_t N>
void copy_field(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
}

// Writes value as `width` digits with leading zeros.
void put_digits(char* to, int width, int value) {
    for (int i = width - 1; i >= 0; --i) {
        to[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

int two_digits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

bool is_scheduled(const ActivityRecord& record) {
    const char frequency = record.frequency[0];
    return frequency == 'D' || frequency == 'W' || frequency == 'M';
}

}  // namespace

int SortEntry::reminder_month() const { return two_digits(reminder_date + 4); }
int SortEntry::reminder_day() const { return two_digits(reminder_date + 6); }

bool sorts_before(const SortEntry& a, const SortEntry& b) {
    return std::memcmp(&a, &b, kSortKeyLength) < 0;
}

DailySelector::DailySelector(CalendarDate report_date)
    : report_date_(report_date), report_month_(build_month_table(report_date.mm, report_date.yy)) {}

void DailySelector::add(const ActivityRecord& record) {
    if (!is_scheduled(record)) return;
    const size_t entries_before = selection_.entries.size();
    const bool timed = has_appointment_time(record);

    if (is_due_on(record, report_month_, report_date_.dd))
        release(record, kTodaySection, timed ? kTodayTimed : kTodayUntimed, nullptr);
    for (const ReminderDay& day :
         reminder_look_ahead(record, report_date_.mm, report_date_.dd, report_date_.yy)) {
        char kind = kReminderFarAhead;
        if (day.offset < kFarAheadOffset) kind = timed ? kReminderTimed : kReminderUntimed;
        release(record, kReminderSection, kind, &day);
    }

    if (selection_.entries.size() != entries_before) selection_.records.push_back(record);
}

void DailySelector::release(const ActivityRecord& record, char section, char kind,
                            const ReminderDay* reminder) {
    SortEntry entry;
    copy_field(entry.assigned_to, record.assigned_to);
    entry.section = section;
    copy_field(entry.location, record.location);
    copy_field(entry.activity_name, record.activity_name);
    entry.priority_digit = record.priority[0];
    entry.entry_kind = kind;
    if (reminder) {
        const CalendarDate& date = reminder->date;
        put_digits(entry.reminder_date, 4, full_year(date.yy));
        put_digits(entry.reminder_date + 4, 2, date.mm);
        put_digits(entry.reminder_date + 6, 2, date.dd);
        entry.reminder_weekday = static_cast<char>('0' + day_of_week(date.mm, date.dd, date.yy));
    } else {
        std::memset(entry.reminder_date, ' ', sizeof entry.reminder_date);
        entry.reminder_weekday = '0';
    }
    copy_field(entry.half_of_day, record.appointment_half);
    const int hours = digit_field_value(record.appointment_hours, sizeof record.appointment_hours);
    const int minutes = digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes);
    put_digits(entry.time_in_half, 2, hours == 12 ? 0 : hours);
    put_digits(entry.time_in_half + 2, 2, minutes);
    // The record is stored after its entries, at the index it will have.
    entry.record_index = static_cast<uint32_t>(selection_.records.size());
    selection_.entries.push_back(entry);
}

DailySelection DailySelector::take_sorted() {
    std::stable_sort(selection_.entries.begin(), selection_.entries.end(), sorts_before);
    return std::move(selection_);
}

}  // namespace orviks
