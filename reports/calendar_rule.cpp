// The recurrence rule of each frequency, from the same flags the due rule
// reads (reports/schedule.h).
#include "reports/calendar_rule.h"

#include <algorithm>
#include <vector>

#include "reports/schedule.h"

namespace orviks {

namespace {

// Turns an activity's frequency and flags into a libical recurrence rule. recurrence_of picks a
// builder by frequency; the builder reads its flag groups into ascending lists of numbers from 1,
// gives no rule when a group it needs is empty, and otherwise starts from a cleared rule and fills
// its BY lists. A group that is completely set restricts nothing, so the builders test for that
// case and choose a simpler rule.
constexpr int kWeeksOfMonth = 5;
constexpr int kWeeksOfYear = 53;
constexpr int kLastDayOfYear = 366;

// The numbers (from 1) of the set flags of a group.
std::vector<int> set_flags(const char* flags, int count) {
    std::vector<int> set;
    for (int i = 0; i < count; ++i)
        if (flag_is_set(flags[i])) set.push_back(i + 1);
    return set;
}

std::vector<int> set_weeks_of_year(const ActivityRecord& record) {
    std::vector<int> set;
    for (int week = 1; week <= kWeeksOfYear; ++week)
        if (week_of_year_flag_is_set(record, week)) set.push_back(week);
    return set;
}

// A BYDAY value: the weekday (1 Sunday to 7 Saturday, libical's numbering
// too) and its place in the month, 0 for every one; libical keeps the place
// times 8 plus the weekday.
short by_day_value(int weekday, int place) { return static_cast<short>(place * 8 + weekday); }

// Fills a BY list, closing it with libical's end mark when it is not full.
template <size_t N>
void fill(short (&list)[N], const std::vector<short>& values) {
    // Values beyond N are dropped, and a list that is exactly full carries no end mark.
    size_t i = 0;
    for (; i < values.size() && i < N; ++i) list[i] = values[i];
    if (i < N) list[i] = ICAL_RECURRENCE_ARRAY_MAX;
}

std::vector<short> as_shorts(const std::vector<int>& values) { return {values.begin(), values.end()}; }

std::vector<short> every_one_of(const std::vector<int>& weekdays) {
    std::vector<short> days;
    for (const int weekday : weekdays) days.push_back(by_day_value(weekday, 0));
    return days;
}

icalrecurrencetype new_rule(icalrecurrencetype_frequency frequency) {
    icalrecurrencetype rule;
    // Clearing marks every BY list as empty and sets the interval to 1; without it the parts that
    // a builder leaves alone would hold indeterminate values.
    icalrecurrencetype_clear(&rule);
    rule.freq = frequency;
    return rule;
}

// BYMONTH, unless every month is set.
void limit_to_months(icalrecurrencetype& rule, const std::vector<int>& months) {
    if (months.size() < 12) fill(rule.by_month, as_shorts(months));
}

std::optional<icalrecurrencetype> daily_rule(const ActivityRecord& record) {
    const std::vector<int> months = set_flags(record.month_flags, 12);
    const std::vector<int> weeks = set_flags(record.week_of_month_flags, kWeeksOfMonth);
    const std::vector<int> weekdays = set_flags(record.weekday_flags, 7);
    if (months.empty() || weeks.empty() || weekdays.empty()) return std::nullopt;
    // Five weeks of seven days reach past day 31, so the week flags exclude no day and plain
    // weekdays are enough.
    if (static_cast<int>(weeks.size()) == kWeeksOfMonth) {
        icalrecurrencetype rule = new_rule(ICAL_DAILY_RECURRENCE);
        limit_to_months(rule, months);
        if (weekdays.size() < 7) fill(rule.by_day, every_one_of(weekdays));
        return rule;
    }
    icalrecurrencetype rule = new_rule(ICAL_MONTHLY_RECURRENCE);
    limit_to_months(rule, months);
    // The weeks are expressed only through the places, so all seven weekdays must be listed even
    // when all are set. Weeks 1 and 5 with Tuesday (3) give 1 * 8 + 3 = 11 and 5 * 8 + 3 = 43.
    std::vector<short> days;
    for (const int week : weeks)
        for (const int weekday : weekdays) days.push_back(by_day_value(weekday, week));
    fill(rule.by_day, days);
    return rule;
}

std::optional<icalrecurrencetype> weekly_rule(const ActivityRecord& record) {
    const std::vector<int> weekdays = set_flags(record.weekday_flags, 7);
    const std::vector<int> weeks = set_weeks_of_year(record);
    if (weekdays.empty() || weeks.empty()) return std::nullopt;
    if (static_cast<int>(weeks.size()) == kWeeksOfYear) {
        icalrecurrencetype rule = new_rule(ICAL_WEEKLY_RECURRENCE);
        // Filled even with all seven weekdays: a weekly rule without BYDAY repeats only on the
        // weekday of its start.
        fill(rule.by_day, every_one_of(weekdays));
        return rule;
    }
    icalrecurrencetype rule = new_rule(ICAL_YEARLY_RECURRENCE);
    // Week 1 would begin at day 0 and is cut to days 1-6; week 2 is 7-13; week 53 would run to 370
    // and is cut to 364-366. Day 366 yields nothing in a common year.
    std::vector<short> year_days;
    for (const int week : weeks)
        for (int day = std::max(1, 7 * week - 7); day <= std::min(kLastDayOfYear, 7 * week - 1); ++day)
            year_days.push_back(static_cast<short>(day));
    fill(rule.by_year_day, year_days);
    // Beside BYYEARDAY, BYDAY narrows the listed days and adds none.
    if (weekdays.size() < 7) fill(rule.by_day, every_one_of(weekdays));
    return rule;
}

std::optional<icalrecurrencetype> monthly_rule(const ActivityRecord& record) {
    const std::vector<int> months = set_flags(record.month_flags, 12);
    const int day = digit_field_value(record.day_of_month, sizeof record.day_of_month);
    if (months.empty() || day < 1 || day > 31) return std::nullopt;
    // A month without the day is skipped, not moved to its last day: day 31 in January and April
    // gives January 31 only.
    icalrecurrencetype rule = new_rule(months.size() == 12 ? ICAL_MONTHLY_RECURRENCE : ICAL_YEARLY_RECURRENCE);
    limit_to_months(rule, months);
    fill(rule.by_month_day, {static_cast<short>(day)});
    return rule;
}

}  // namespace

std::optional<icalrecurrencetype> recurrence_of(const ActivityRecord& record) {
    switch (record.frequency[0]) {
    case 'D': return daily_rule(record);
    case 'W': return weekly_rule(record);
    case 'M': return monthly_rule(record);
    default: return std::nullopt;
    }
}

}  // namespace orviks
