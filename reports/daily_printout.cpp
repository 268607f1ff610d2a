// The print phase of the daily activity report. The entries come sorted by
// person, section, location and activity; a change of one of these runs a
// break, which prints the totals lines of the groups that end. Every person
// starts on a new page; a page holds the four heading lines and at most 55
// further lines, the 55th being followed at once by the next page heading.
#include "reports/daily_printout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "reports/calendar.h"
#include "reports/daily_totals.h"
#include "reports/printer.h"

namespace orviks {

namespace {

constexpr int kLineWidth = 80;
constexpr int kLinesPerPage = 55;
// Where the description, its second half and the money line start.
constexpr int kDescriptionColumn = 40;
constexpr int kDescriptionHalf = 40;

// By weekday number 1-7, each 9 characters.
constexpr const char* kDayNames[8] = {"",          "Sunday   ", "Monday   ", "Tuesday  ",
                                      "Wednesday", "Thursday ", "Friday   ", "Saturday "};
constexpr const char* kMonthAbbreviations[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::string_view kHeadingLead = "   Activities for ";
constexpr std::string_view kReminderBanner =
    "- - - - - - - - - - - - - - - - R e m i n d e r s - - - - - - - - - - - - - - - ";
static_assert(kReminderBanner.size() == kLineWidth);

template <size_t N>
std::string_view text_of(const char (&field)[N]) {
    return {field, N};
}

// A saved name in a totals line: without its trailing blanks, one blank when
// it is all blank.
std::string name_in_total(std::string_view name) {
    std::string text(without_trailing_spaces(name));
    return text.empty() ? " " : text;
}

std::string two_digit_text(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Columns 33-38: " 1h30m", "   45m", " 2h   ", or "......" for no time.
std::string time_to_complete_text(const ActivityRecord& record) {
    const int hours = digit_field_value(record.time_to_complete_hours, 2);
    const int minutes = digit_field_value(record.time_to_complete_minutes, 2);
    if (hours == 0 && minutes == 0) return "......";
    char text[16];
    std::string out;
    if (hours == 0) {
        out = "   ";
    } else {
        std::snprintf(text, sizeof text, "%2dh", hours);
        out = text;
    }
    if (minutes == 0) {
        out += "   ";
    } else {
        std::snprintf(text, sizeof text, "%2dm", minutes);
        out += text;
    }
    return out;
}

// Columns 1-9, by the entry's kind.
std::string date_time_text(const SortEntry& entry, const ActivityRecord& record) {
    const std::string_view hours = text_of(record.appointment_hours);
    const std::string_view minutes = text_of(record.appointment_minutes);
    const std::string_view half = text_of(record.appointment_half);
    const char* day_name = kDayNames[std::clamp(entry.reminder_weekday - '0', 0, 7)];
    std::string text;
    switch (entry.entry_kind) {
    case kTodayTimed:
        text.append(hours).append(":").append(minutes).append(half);
        break;
    case kReminderTimed:
        text.append(hours).append(":").append(minutes).append(half.substr(0, 1)).append(" ");
        text.append(day_name, 2);
        break;
    case kReminderUntimed:
        text = day_name;
        break;
    case kReminderFarAhead:
        text = kMonthAbbreviations[entry.reminder_month()];
        text += two_digit_text(entry.reminder_day()) + " ";
        text.append(day_name, 3);
        break;
    default:  // kTodayUntimed: blank
        break;
    }
    return text;
}

class DailyPrintout {
public:
    DailyPrintout(CalendarDate report_date, LineSink& sink) : report_date_(report_date), sink_(sink) {
        clear_line();
    }

    bool print(const DailySelection& selection);

private:
    void clear_line() { line_.assign(kLineWidth, ' '); }
    // Puts text into the print line from a 1-based column.
    void put(int column, std::string_view text);
    // Sends the line without touching the line counter, then clears it.
    void write_line();
    void write_line_after_page_eject();
    // Sends the line and counts it; past the 55th line, the next page heading.
    void print_line();
    // A totals line from column, cut at column 80.
    void print_total_line(int column, const std::string& text);

    void print_page_heading(std::string_view person);
    void print_reminder_banner();
    void print_detail_lines(const SortEntry& entry, const ActivityRecord& record);

    // The breaks; next is the activity that starts the new group, or nullptr
    // after the last entry.
    void activity_break(const ActivityRecord* next);
    void location_break(const ActivityRecord* next);
    void person_break(const ActivityRecord* next);

    CalendarDate report_date_;
    LineSink& sink_;
    bool sink_failed_ = false;

    std::string line_;
    unsigned long long page_number_ = 0;
    int line_counter_ = 0;

    std::string saved_person_;
    std::string saved_location_;
    std::string saved_activity_;
    // Which name columns the next detail line shows.
    bool show_activity_ = false;               // after an activity break
    bool show_location_and_activity_ = false;  // after a location break
    bool show_both_after_heading_ = false;     // after a page heading
    bool banner_printed_ = false;              // for the current person

    TotalsBlock activity_totals_;
    TotalsBlock location_totals_;
    TotalsBlock person_totals_;
};

void DailyPrintout::put(int column, std::string_view text) {
    const size_t from = static_cast<size_t>(column - 1);
    if (line_.size() < from + text.size()) line_.resize(from + text.size(), ' ');
    line_.replace(from, text.size(), text);
}

void DailyPrintout::write_line() {
    if (!sink_failed_ && !sink_.write_line(without_trailing_spaces(line_))) sink_failed_ = true;
    clear_line();
}

void DailyPrintout::write_line_after_page_eject() {
    if (!sink_failed_ && !sink_.page_eject()) sink_failed_ = true;
    write_line();
}

void DailyPrintout::print_line() {
    write_line();
    if (++line_counter_ > kLinesPerPage) print_page_heading(saved_person_);
}

void DailyPrintout::print_total_line(int column, const std::string& text) {
    put(column, std::string_view(text).substr(0, static_cast<size_t>(kLineWidth - column + 1)));
    print_line();
}

void DailyPrintout::print_page_heading(std::string_view person) {
    line_counter_ = 0;
    clear_line();
    ++page_number_;

    char page[24];
    std::snprintf(page, sizeof page, "%3llu", page_number_);
    const int mm = report_date_.mm, dd = report_date_.dd, yy = report_date_.yy;
    put(1, kHeadingLead);
    put(19, person);
    put(46, two_digit_text(mm) + "/" + two_digit_text(dd) + "/" + two_digit_text(yy));
    put(55, kDayNames[day_of_week(mm, dd, yy)]);
    put(70, "Page-");
    put(75, page);
    if (page_number_ == 1) write_line();
    else write_line_after_page_eject();

    print_line();
    put(1, "Date/Time");
    put(11, " Location ");
    put(22, " Activity ");
    put(33, " Time ");
    put(40, "Description");
    print_line();
    put(1, std::string(9, '-'));
    put(11, std::string(10, '-'));
    put(22, std::string(10, '-'));
    put(33, std::string(6, '-'));
    put(40, std::string(40, '-'));
    print_line();

    line_counter_ = 1;
    show_both_after_heading_ = true;
}

void DailyPrintout::print_reminder_banner() {
    print_line();
    put(1, kReminderBanner);
    print_line();
    print_line();
    banner_printed_ = true;
}

void DailyPrintout::print_detail_lines(const SortEntry& entry, const ActivityRecord& record) {
    put(1, date_time_text(entry, record));
    const bool show_location = show_location_and_activity_ || show_both_after_heading_;
    if (show_location) put(11, text_of(record.location));
    if (show_location || show_activity_) put(22, text_of(record.activity_name));
    show_activity_ = show_location_and_activity_ = show_both_after_heading_ = false;
    put(33, time_to_complete_text(record));
    const std::string_view description = text_of(record.description);
    put(kDescriptionColumn, description.substr(0, kDescriptionHalf));
    print_line();

    const std::string_view second_half = description.substr(kDescriptionHalf);
    if (!without_trailing_spaces(second_half).empty()) {
        put(kDescriptionColumn, second_half);
        print_line();
    }

    const int money = digit_field_value(record.money_required, sizeof record.money_required);
    if (!entry.is_reminder() && money != 0) {
        put(kDescriptionColumn, "Requires ");
        put(kDescriptionColumn + 9, money_amount_text(static_cast<uint64_t>(money)));
        print_line();
    }
}

void DailyPrintout::activity_break(const ActivityRecord* next) {
    if (activity_totals_.money_count > 1) {
        const std::string text = name_in_total(saved_activity_) + " requires a total of " +
                                 money_amount_text(activity_totals_.money_cents);
        // Far enough left for a long amount to end at column 80.
        const int column = std::max(1, std::min(kDescriptionColumn, kLineWidth + 1 - static_cast<int>(text.size())));
        print_total_line(column, text);
    }
    activity_totals_ = {};
    if (next) saved_activity_ = text_of(next->activity_name);
    show_activity_ = true;
}

void DailyPrintout::location_break(const ActivityRecord* next) {
    activity_break(next);
    const std::string name = std::string(10, ' ') + name_in_total(saved_location_);
    if (location_totals_.money_cents != 0)
        print_total_line(1, name + " activities require a total of " +
                                money_amount_text(location_totals_.money_cents));
    if (location_totals_.time_count > 1)
        print_total_line(1, name + " activities will take " +
                                duration_phrase(location_totals_.hours, location_totals_.minutes));
    if (line_counter_ != 1) {
        put(1, std::string(kLineWidth, '-'));
        print_line();
    }
    show_location_and_activity_ = true;
    location_totals_ = {};
    if (next) saved_location_ = text_of(next->location);
}

void DailyPrintout::person_break(const ActivityRecord* next) {
    location_break(next);
    const std::string name = name_in_total(saved_person_);
    if (person_totals_.money_cents != 0) {
        print_line();
        print_total_line(1, name + "'s activities require a total of " +
                                money_amount_text(person_totals_.money_cents));
    }
    if (person_totals_.time_count > 1)
        print_total_line(1, name + "'s activities will take " +
                                duration_phrase(person_totals_.hours, person_totals_.minutes));
    banner_printed_ = false;
    if (next) print_page_heading(text_of(next->assigned_to));
    person_totals_ = {};
    if (next) saved_person_ = text_of(next->assigned_to);
}

bool DailyPrintout::print(const DailySelection& selection) {
    bool first = true;
    for (const SortEntry& entry : selection.entries) {
        const ActivityRecord& record = selection.records[entry.record_index];
        if (first) {
            saved_person_ = text_of(record.assigned_to);
            saved_location_ = text_of(record.location);
            saved_activity_ = text_of(record.activity_name);
            print_page_heading(saved_person_);
            first = false;
        } else if (saved_person_ != text_of(record.assigned_to)) {
            person_break(&record);
        } else if (saved_location_ != text_of(record.location)) {
            location_break(&record);
        } else if (saved_activity_ != text_of(record.activity_name)) {
            activity_break(&record);
        }

        if (entry.is_reminder() && !banner_printed_) print_reminder_banner();
        print_detail_lines(entry, record);
        if (!entry.is_reminder()) {
            activity_totals_.add(record);
            location_totals_.add(record);
            person_totals_.add(record);
        }
        if (sink_failed_) return false;
    }

    person_break(nullptr);
    clear_line();
    write_line_after_page_eject();
    return !sink_failed_;
}

}  // namespace

bool print_daily_report(const DailySelection& selection, CalendarDate report_date, LineSink& sink) {
    DailyPrintout printout(report_date, sink);
    return printout.print(selection);
}

}  // namespace orviks
