// The export of one activity read back with libical's parser and expanded
// with its recurrence iterator, day by day against the due rule asked of
// every date with its month table.
#include "tests/support/calendar_property.h"

#include <libical/ical.h>

#include <cstring>
#include <vector>

#include "reports/calendar_events.h"
#include "reports/ical_handle.h"
#include "reports/schedule.h"

namespace orviks::test {

namespace {

// Takes bytes one by one; zeros once they run out.
class Bytes {
public:
    // Keeps only the pointer, so the input has to outlive the reader.
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Reading past the end is no error: every draw is then 0. A short input therefore still gives
    // a complete case, and a choice written as below(n) == 0 is always taken once the bytes are
    // used up.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // Gives 0 to n - 1 from a single byte, so n has to be positive and values above 255 are out of
    // reach.
    int below(int n) { return next() % n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A set flag is usually 'X'; any character but a blank sets it.
char set_flag(Bytes& bytes) {
    static const char kSet[] = "XXXXXXx*1";
    // The - 1 leaves out the terminating NUL, which would otherwise be drawn as a flag. Six of the
    // nine choices are 'X'.
    return kSet[bytes.below(sizeof kSet - 1)];
}

// Draws two bytes for the pattern even when `all` makes it irrelevant, then one more byte for each
// flag set. The pattern has 16 bits, so count may be at most 16. Bit 0 decides flags[0].
void draw_flags(Bytes& bytes, char* flags, int count, bool all) {
    const uint16_t bits = static_cast<uint16_t>(bytes.next() | (bytes.next() << 8));
    for (int i = 0; i < count; ++i) flags[i] = all || ((bits >> i) & 1) ? set_flag(bytes) : ' ';
}

// Week 1 is the highest bit of the first byte. Week 53 has index 52, which is byte 6 and 52 % 8 =
// 4, so the bit is 1 << 3. Weeks up to 56 fit in those seven bytes.
void set_week_of_year(ActivityRecord& record, int week, bool set) {
    const int index = week - 1;
    const uint8_t bit = static_cast<uint8_t>(1u << (7 - index % 8));
    if (set) {
        record.week_of_year_flags[index / 8] |= bit;
    } else {
        record.week_of_year_flags[index / 8] &= static_cast<uint8_t>(~bit);
    }
}

// Keeps the last two digits, zero filled: 7 becomes "07" and 100 would become "00".
void put_two_digits(char* field, int value) {
    field[0] = static_cast<char>('0' + value / 10 % 10);
    field[1] = static_cast<char>('0' + value % 10);
}

// With all_weeks every week of the month is flagged; without it at least one is blank, so the
// caller decides which of the two kinds of daily rule is tested.
void draw_daily(Bytes& bytes, ActivityRecord& record, bool all_weeks) {
    record.frequency[0] = 'D';
    draw_flags(bytes, record.weekday_flags, 7, bytes.below(6) == 0);
    draw_flags(bytes, record.month_flags, 12, bytes.below(3) == 0);
    if (bytes.below(5) == 0) {  // February alone: week 5 only in leap years
        std::memset(record.month_flags, ' ', 12);
        record.month_flags[1] = 'X';
    }
    draw_flags(bytes, record.week_of_month_flags, 5, all_weeks);
    if (!all_weeks) {
        if (bytes.below(3) == 0) std::memset(record.week_of_month_flags, ' ', 5);
        if (bytes.below(2) == 0) record.week_of_month_flags[4] = 'X';  // week 5: days 29-31
        // Has to come last, because the random pattern or the forced week 5 may have filled all
        // five flags: "XXXX " becomes "XXXXX" above, and one flag is blanked again here.
        if (std::memchr(record.week_of_month_flags, ' ', 5) == nullptr) record.week_of_month_flags[bytes.below(5)] = ' ';
    }
}

void draw_weekly(Bytes& bytes, ActivityRecord& record, bool all_weeks) {
    record.frequency[0] = 'W';
    draw_flags(bytes, record.weekday_flags, 7, bytes.below(6) == 0);
    // With all_weeks the right side of || is not evaluated, so no bytes are used up for the weeks.
    for (int week = 1; week <= 56; ++week) set_week_of_year(record, week, all_weeks || bytes.below(4) == 0);
    if (all_weeks) return;
    if (bytes.below(4) == 0) {  // a few weeks only, the ends of the year often
        for (int week = 1; week <= 56; ++week) set_week_of_year(record, week, false);
        static const int kWeeks[] = {1, 2, 52, 53, 53, 53, 26};
        // Sets one to three weeks; the same week may be drawn twice, which leaves fewer.
        for (int n = bytes.below(3) + 1; n > 0; --n) set_week_of_year(record, kWeeks[bytes.below(7)], true);
    }
    if (bytes.below(3) == 0) set_week_of_year(record, 53, true);
    if (bytes.below(5) == 0) {  // weeks 1-52 alone are some weeks, not all
        for (int week = 1; week <= 52; ++week) set_week_of_year(record, week, true);
        set_week_of_year(record, 53, false);
    }
    // The steps above may have set all 53 weeks, which would be the other kind of weekly rule. One
    // of them is cleared then; weeks 54 to 56 do not count here.
    bool all = true;
    for (int week = 1; week <= 53; ++week) all = all && week_of_year_flag_is_set(record, week);
    if (all) set_week_of_year(record, bytes.below(53) + 1, false);
}

void draw_monthly(Bytes& bytes, ActivityRecord& record, bool all_months) {
    record.frequency[0] = 'M';
    draw_flags(bytes, record.month_flags, 12, all_months);
    if (!all_months && std::memchr(record.month_flags, ' ', 12) == nullptr) record.month_flags[bytes.below(12)] = ' ';
    if (!all_months && bytes.below(4) == 0) {  // the short months only
        // Each of the five months is kept by a draw of its own, so the record may end with no
        // month at all and no due date.
        std::memset(record.month_flags, ' ', 12);
        for (const int month : {2, 4, 6, 9, 11})
            if (bytes.below(2) == 0) record.month_flags[month - 1] = 'X';
    }
    // Days that some months lack are listed more than once, and 0, 32 and 99 are days of no month.
    // Half of the draws use this list, the others any day from 1 to 31.
    static const int kDays[] = {29, 29, 30, 31, 31, 28, 1, 15, 0, 32, 99};
    const int day = bytes.below(2) == 0 ? kDays[bytes.below(11)] : bytes.below(31) + 1;
    put_two_digits(record.day_of_month, day);
    if (bytes.below(12) == 0) record.day_of_month[bytes.below(2)] = ' ';  // "5 " is 50, " 5" is 5
}

void draw_never_due(Bytes& bytes, ActivityRecord& record) {
    switch (bytes.below(4)) {
    case 0:  // a frequency of no rule
        draw_daily(bytes, record, true);
        // Set after draw_daily, which writes 'D' itself. The lower case letters test that only the
        // capitals count.
        record.frequency[0] = "dwX 7"[bytes.below(5)];
        break;
    case 1:  // an empty group of flags
        draw_daily(bytes, record, false);
        std::memset(bytes.below(2) ? record.weekday_flags : record.month_flags, ' ', bytes.below(2) ? 7 : 12);
        break;
    case 2:
        draw_weekly(bytes, record, false);
        // Clears the 53 weeks only; bits that draw_weekly set for weeks 54 to 56 stay and must not
        // make the record due.
        for (int week = 1; week <= 53; ++week) set_week_of_year(record, week, false);
        break;
    default:  // day 00, or day 30 and 31 of February
        draw_monthly(bytes, record, false);
        put_two_digits(record.day_of_month, bytes.below(2) ? 0 : 30);
        break;
    }
}

// The checks compare dates alone, so the times drawn here matter only where they would move an
// event to another day or spoil the export.
void draw_appointment(Bytes& bytes, ActivityRecord& record) {
    switch (bytes.below(4)) {
    case 0: break;  // no appointment: "00" "00"
    case 1: put_two_digits(record.appointment_hours, bytes.below(2) ? 12 : 0); break;  // 12 or 00, AM or PM
    default: put_two_digits(record.appointment_hours, bytes.below(13)); break;
    }
    put_two_digits(record.appointment_minutes, bytes.below(3) == 0 ? 0 : bytes.below(60));
    std::memcpy(record.appointment_half, bytes.below(2) ? "AM" : "PM", 2);
    put_two_digits(record.time_to_complete_hours, bytes.below(3));
    put_two_digits(record.time_to_complete_minutes, bytes.below(60));
    put_two_digits(record.reminder_days, bytes.below(3) == 0 ? bytes.below(100) : 0);
}

CalendarDate draw_from(Bytes& bytes) {
    if (bytes.below(3) == 0) return {1, 1, 88};
    static const int kYears[] = {88, 91, 99, 0, 26, 86, 87};
    // The braces fix the order of the draws: month, day, year. The day may be one the month lacks,
    // such as 31 February, until clamp_to_month_end corrects it.
    CalendarDate date{bytes.below(12) + 1, bytes.below(31) + 1, kYears[bytes.below(7)]};
    clamp_to_month_end(date);
    return date;
}

// A date_list_days of 0 asks for a recurrence rule, a positive number for a list of dates over
// that many days. Identifier and stamp are constants, so they do not vary between runs.
CalendarSettings settings_from(CalendarDate from, int date_list_days) {
    CalendarSettings settings;
    settings.from = from;
    settings.date_list_days = date_list_days;
    settings.identifier = "2c5e1d30-8f0e-4b9a-9d61-5a7c3e0b1f42";
    settings.zone = calendar_zone_named("Europe/Berlin");
    settings.stamp = 0;
    return settings;
}

// The local date of a time.
CalendarDate date_of(const icaltimetype& time) { return {time.month, time.day, time.year % 100}; }

std::string text_of(CalendarDate date) { return date_text(date); }

// Every due date from `from` through `last`, by the due rule with each
// date's month table.
std::vector<CalendarDate> due_dates(const ActivityRecord& record, CalendarDate from, CalendarDate last) {
    // The loop ends only on meeting `last`, which is itself tested first. So `last` has to be a
    // real date that next_day reaches from `from`; with both equal, one day is tested.
    std::vector<CalendarDate> dates;
    MonthTable table = build_month_table(from.mm, from.yy);
    for (CalendarDate date = from;; date = next_day(date)) {
        // A month table serves one month of one year, so it is rebuilt when the date enters
        // another, as from 31 January to 1 February.
        if (date.mm != table.mm || date.yy != table.yy) table = build_month_table(date.mm, date.yy);
        if (is_due_on(record, table, date.dd)) dates.push_back(date);
        if (date == last) return dates;
    }
}

// The first difference of two lists of dates, or empty.
std::string compare(const std::vector<CalendarDate>& expanded, const std::vector<CalendarDate>& due) {
    // Runs to the end of the longer list, so a missing or surplus date at the end is found too.
    // With two dates expanded and three due, the report is for date 3, with "none" from the
    // calendar. Order and duplicates count.
    for (size_t i = 0; i < expanded.size() || i < due.size(); ++i) {
        if (i < expanded.size() && i < due.size() && expanded[i] == due[i]) continue;
        return "date " + std::to_string(i + 1) + ": the calendar gives " +
               (i < expanded.size() ? text_of(expanded[i]) : "none") + ", the due rule " +
               (i < due.size() ? text_of(due[i]) : "none") + " (" + std::to_string(expanded.size()) +
               " dates against " + std::to_string(due.size()) + ")";
    }
    return {};
}

// The calendar's one event, parsed back; null when it has none.
struct ParsedEvent {
    ical::Component calendar;
    // Points into the tree that `calendar` owns and is valid only as long as that lives.
    icalcomponent* event = nullptr;
    std::string text;
};

ParsedEvent parse_single(const ActivityRecord& record, const CalendarSettings& settings) {
    ParsedEvent parsed;
    parsed.text = build_calendar_text({record}, settings).text;
    parsed.calendar.reset(icalparser_parse_string(parsed.text.c_str()));
    // Stays null both when parsing failed and when there is no event, so callers look at
    // `calendar` first to tell the two apart.
    if (parsed.calendar) parsed.event = icalcomponent_get_first_component(parsed.calendar.get(), ICAL_VEVENT_COMPONENT);
    return parsed;
}

std::string with_text(const std::string& problem, const ParsedEvent& parsed) {
    // An empty problem means success and has to stay empty, so the calendar text is added only to
    // a failure.
    return problem.empty() ? problem : problem + "\n" + parsed.text;
}

}  // namespace

// The same bytes always give the same case, and changing the order of the draws changes what they
// give. Empty input gives a daily rule for every weekday and week of February, from 1 January 88,
// with a list of one day.
CalendarCase calendar_case_from_bytes(const uint8_t* data, size_t size) {
    Bytes bytes(data, size);
    CalendarCase drawn{};
    clear_activity_record(drawn.record);
    std::memcpy(drawn.record.record_key, "12345678", 8);
    std::memcpy(drawn.record.activity_name, "Rule      ", 10);
    switch (bytes.below(7)) {
    case 0: draw_daily(bytes, drawn.record, true); break;
    case 1: draw_daily(bytes, drawn.record, false); break;
    case 2: draw_weekly(bytes, drawn.record, true); break;
    case 3: draw_weekly(bytes, drawn.record, false); break;
    case 4: draw_monthly(bytes, drawn.record, true); break;
    case 5: draw_monthly(bytes, drawn.record, false); break;
    default: draw_never_due(bytes, drawn.record); break;
    }
    draw_appointment(bytes, drawn.record);
    drawn.from = draw_from(bytes);
    const int wide = bytes.next() | bytes.next() << 8;
    // Adding 1 keeps the length from being 0, which would ask for a rule instead of a list. A
    // quarter of the cases may span up to 36525 days, the others up to 800.
    drawn.date_list_days = bytes.below(4) == 0 ? wide % 36525 + 1 : wide % 800 + 1;
    return drawn;
}

// Returns an empty string when the rule expands to exactly the due dates through 31 December 87,
// otherwise the first difference and the calendar text.
std::string check_recurrence_rule(const ActivityRecord& record, CalendarDate from) {
    const std::vector<CalendarDate> due = due_dates(record, from, {12, 31, 87});
    const ParsedEvent parsed = parse_single(record, settings_from(from, 0));
    if (!parsed.calendar) return "libical cannot read the calendar back\n" + parsed.text;
    // Having no event is right only for a record that is never due, so an empty list is compared
    // with the due dates.
    if (parsed.event == nullptr) return with_text(compare({}, due), parsed);

    const icaltimetype start = icalcomponent_get_dtstart(parsed.event);
    const icalproperty* rule = icalcomponent_get_first_property(parsed.event, ICAL_RRULE_PROPERTY);
    if (rule == nullptr) return "the event has no RRULE\n" + parsed.text;
    const ical::RecurrenceIterator iterator(icalrecur_iterator_new(icalproperty_get_rrule(rule), start));
    if (!iterator) return "libical cannot expand the rule\n" + parsed.text;
    std::vector<CalendarDate> expanded;
    for (icaltimetype time = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(time);
         time = icalrecur_iterator_next(iterator.get())) {
        expanded.push_back(date_of(time));
        // Also bounds the loop for a rule without an end. The surplus date stays in the list, so
        // compare reports it.
        if (expanded.size() > due.size()) break;  // one too many tells enough
    }
    return with_text(compare(expanded, due), parsed);
}

std::string check_date_list(const ActivityRecord& record, CalendarDate from, int days) {
    CalendarDate last = from;
    // The first day counts as one of the days: 3 days from 1 January end on 3 January. The list is
    // cut at the last day of the window.
    for (int n = 1; n < days && !is_last_day_of_window(last); ++n) last = next_day(last);
    const std::vector<CalendarDate> due = due_dates(record, from, last);
    const ParsedEvent parsed = parse_single(record, settings_from(from, days));
    if (!parsed.calendar) return "libical cannot read the calendar back\n" + parsed.text;
    if (parsed.event == nullptr) return with_text(compare({}, due), parsed);
    // A rule would add dates that the comparison below does not see, so its presence alone is a
    // failure.
    if (icalcomponent_get_first_property(parsed.event, ICAL_RRULE_PROPERTY) != nullptr)
        return "a date list with an RRULE\n" + parsed.text;

    // The start is the first date of the list and the RDATEs supply the rest. They are compared in
    // the order they stand, so a start repeated as an RDATE or dates out of order are reported.
    std::vector<CalendarDate> listed{date_of(icalcomponent_get_dtstart(parsed.event))};
    for (icalproperty* date = icalcomponent_get_first_property(parsed.event, ICAL_RDATE_PROPERTY); date != nullptr;
         date = icalcomponent_get_next_property(parsed.event, ICAL_RDATE_PROPERTY))
        listed.push_back(date_of(icalproperty_get_rdate(date).time));
    return with_text(compare(listed, due), parsed);
}

}  // namespace orviks::test
