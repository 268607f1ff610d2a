// The print phase of the daily activity report. The entries come sorted by
// person, section, location and activity; a change of one of these runs a
// break, which prints the totals lines of the groups that end. Every person
// starts on a new page; a page holds the four heading lines and at most 55
// further lines, the 55th being followed at once by the next page heading.
#include "reports/daily_printout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "base/byte_words.h"
#include "base/dates.h"
#include "base/termination.h"
#include "base/text.h"
#include "base/worker_threads.h"
#include "reports/daily_totals.h"
#include "reports/line_handover.h"
#include "reports/printable_text.h"
#include "reports/printer.h"

namespace orviks {

namespace {

constexpr int kLineWidth = 80;
// How often the printing tells how far it is, in entries.
constexpr size_t kEntriesPerProgress = 4096;
constexpr int kLinesPerPage = 55;
// Room for a heading with a page number of any size; every other line stops
// at column 80.
constexpr int kLineCapacity = 128;
// Where the description, its second half and the money line start.
constexpr int kDescriptionColumn = 40;
constexpr size_t kDescriptionHalf = 40;

constexpr char kBlanks[] = "                                        ";  // 40
static_assert(sizeof kBlanks - 1 == kDescriptionHalf);

// A whole print line of blanks, copied over the line once it is sent (a
// copy of a known size costs a few moves, a fill of a varying one a call).
constexpr auto kBlankLine = [] {
    std::array<char, kLineCapacity> line{};
    line.fill(' ');
    return line;
}();

constexpr std::string_view kHeadingLead = "   Activities for ";
constexpr std::string_view kColumnHeadings = "Date/Time  Location   Activity   Time  Description";
constexpr std::string_view kRuleLine =
    "--------- ---------- ---------- ------ ----------------------------------------";
constexpr std::string_view kReminderBanner =
    "- - - - - - - - - - - - - - - - R e m i n d e r s - - - - - - - - - - - - - - - ";
static_assert(kReminderBanner.size() == kLineWidth);

template <size_t N>
std::string_view text_of(const char (&field)[N]) {
    return {field, N};
}

// A saved name in a totals line, as it prints: without its trailing blanks,
// one blank when it is all blank.
std::string name_in_total(std::string_view name) {
    std::string text(without_trailing_blanks(printable_text(name)));
    return text.empty() ? " " : text;
}

// Two digits of value (0-99) at to, a leading zero kept or, with
// blank_zero, shown as a blank.
void put_two_digits(char* to, int value, bool blank_zero) {
    to[0] = (blank_zero && value < 10) ? ' ' : static_cast<char>('0' + value / 10);
    to[1] = static_cast<char>('0' + value % 10);
}

// Columns 33-38: " 1h30m", "   45m", " 2h   ", or "......" for no time.
void put_time_to_complete(char* to, const TotalsItem& item) {
    const int hours = static_cast<int>(item.hours), minutes = static_cast<int>(item.minutes);
    if (hours == 0 && minutes == 0) {
        std::memcpy(to, "......", 6);
        return;
    }
    if (hours != 0) {
        put_two_digits(to, hours, true);
        to[2] = 'h';
    }
    if (minutes != 0) {
        put_two_digits(to + 3, minutes, true);
        to[5] = 'm';
    }
}

class DailyPrintout {
public:
    DailyPrintout(CalendarDate report_date, LineSink& sink) : report_date_(report_date), sink_(sink) {
        std::memset(line_, ' ', sizeof line_);
    }

    // `printed` (when given) hears how many entries are printed, now and then.
    bool print(const DailySelection& selection, const std::function<void(size_t)>& printed);

private:
    // Where to write into the print line at a 1-based column, up to column 80.
    char* at(int column) {
        assert(column >= 1 && column <= kLineWidth);
        used_ = std::max(used_, kLineWidth);
        return line_ + column - 1;
    }
    void put(int column, std::string_view text);
    // A field of an activity at a 1-based column, as it prints.
    void put_field(int column, std::string_view field) { put(column, printable_text(field)); }
    // Sends the line without touching the line counter, then clears it.
    void write_line();
    void write_line_after_page_eject();
    // Sends the line and counts it; past the 55th line, the next page heading.
    void print_line();
    // A totals line from column, cut at column 80.
    void print_total_line(int column, const std::string& text);

    void print_page_heading(std::string_view person);
    void print_reminder_banner();
    void put_date_time(const ReportEntry& entry, const ReminderWindow& window);
    // `item` holds the entry's digit fields as numbers.
    void print_detail_lines(const ReportEntry& entry, const TotalsItem& item, const ReminderWindow& window);

    // The breaks; next is the entry that starts the new group, or nullptr
    // after the last entry.
    void activity_break(const ReportEntry* next);
    void location_break(const ReportEntry* next);
    void person_break(const ReportEntry* next);

    CalendarDate report_date_;
    LineSink& sink_;
    bool sink_failed_ = false;

    char line_[kLineCapacity];
    int used_ = 0;  // columns that may hold something other than blanks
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
    assert(column >= 1 && column <= kLineCapacity);
    const size_t length = std::min(text.size(), static_cast<size_t>(kLineCapacity - column + 1));
    std::memcpy(line_ + column - 1, text.data(), length);
    used_ = std::max(used_, column - 1 + static_cast<int>(length));
}

// Whether the eight bytes at `at` are blanks.
bool eight_blanks(const char* at) {
    return byte_words::load(at) == byte_words::repeated(' ');
}

void DailyPrintout::write_line() {
    // Without the trailing blanks, eight at a time where it can.
    int length = used_;
    while (length >= 8 && eight_blanks(line_ + length - 8)) length -= 8;
    if (std::endian::native == std::endian::little && length >= 8) {
        // The last eight bytes, the last the most significant: its blanks
        // made zeros, the leading zero bytes are the blanks left.
        const uint64_t word = byte_words::load(line_ + length - 8);
        length -= __builtin_clzll(word ^ byte_words::repeated(' ')) / 8;
    } else {
        while (length > 0 && line_[length - 1] == ' ') --length;
    }
    if (!sink_failed_ && !sink_.write_line(std::string_view(line_, static_cast<size_t>(length))))
        sink_failed_ = true;
    std::memcpy(line_, kBlankLine.data(), sizeof line_);
    used_ = 0;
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
    std::memset(line_, ' ', static_cast<size_t>(used_));
    used_ = 0;
    ++page_number_;

    const int mm = report_date_.mm, dd = report_date_.dd, yy = report_date_.yy;
    char date[8] = {'0', '0', '/', '0', '0', '/', '0', '0'};
    put_two_digits(date, mm, false);
    put_two_digits(date + 3, dd, false);
    put_two_digits(date + 6, yy, false);
    char page[24];
    std::snprintf(page, sizeof page, "%3llu", page_number_);
    put(1, kHeadingLead);
    put_field(19, person);
    put(46, std::string_view(date, sizeof date));
    put(55, weekday_name(day_of_week(mm, dd, yy)));
    put(70, "Page-");
    put(75, page);
    if (page_number_ == 1) write_line();
    else write_line_after_page_eject();

    print_line();
    put(1, kColumnHeadings);
    print_line();
    put(1, kRuleLine);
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

// Columns 1-9, by the entry's kind: "09:30AM", blank, "09:30A Mo",
// "Wednesday", "Jan05 Thu".
void DailyPrintout::put_date_time(const ReportEntry& entry, const ReminderWindow& window) {
    char* to = at(1);
    const auto put_time = [&](size_t half_length) {
        copy_printable(to, text_of(entry.appointment_hours));
        to[2] = ':';
        copy_printable(to + 3, text_of(entry.appointment_minutes));
        copy_printable(to + 5, entry.appointment_half().substr(0, half_length));
    };
    const char* day_name = entry.is_reminder() ? weekday_name(window.weekday(entry.reminder_offset())) : "";
    switch (entry.entry_kind()) {
    case kTodayTimed:
        put_time(2);
        break;
    case kReminderTimed:
        put_time(1);
        std::memcpy(to + 7, day_name, 2);
        break;
    case kReminderUntimed:
        std::memcpy(to, day_name, 9);
        break;
    case kReminderFarAhead: {
        const CalendarDate& date = window.date(entry.reminder_offset());
        std::memcpy(to, month_name(date.mm).data(), 3);  // "Jan"
        put_two_digits(to + 3, date.dd, false);
        std::memcpy(to + 6, day_name, 3);
        break;
    }
    default:  // kTodayUntimed: blank
        break;
    }
}

void DailyPrintout::print_detail_lines(const ReportEntry& entry, const TotalsItem& item,
                                       const ReminderWindow& window) {
    put_date_time(entry, window);
    const bool show_location = show_location_and_activity_ || show_both_after_heading_;
    if (show_location) copy_printable(at(11), entry.location());
    if (show_location || show_activity_) copy_printable(at(22), entry.activity_name());
    show_activity_ = show_location_and_activity_ = show_both_after_heading_ = false;
    put_time_to_complete(at(33), item);
    const std::string_view description = text_of(entry.description);
    copy_printable(at(kDescriptionColumn), description.substr(0, kDescriptionHalf));
    print_line();

    // A second half that prints blank (blanks and control bytes) gets no line.
    const std::string_view second_half = description.substr(kDescriptionHalf);
    if (!prints_blank(second_half)) {
        copy_printable(at(kDescriptionColumn), second_half);
        print_line();
    }

    if (entry.is_reminder() || item.money_cents == 0) return;
    put(kDescriptionColumn, "Requires ");
    char amount[kLongestMoneyAmount];
    put(kDescriptionColumn + 9, std::string_view(amount, put_money_amount(item.money_cents, amount)));
    print_line();
}

void DailyPrintout::activity_break(const ReportEntry* next) {
    if (activity_totals_.money_count > 1) {
        const std::string text = name_in_total(saved_activity_) + " requires a total of " +
                                 money_amount_text(activity_totals_.money_cents);
        // Far enough left for a long amount to end at column 80.
        const int column =
            std::max(1, std::min(kDescriptionColumn, kLineWidth + 1 - static_cast<int>(text.size())));
        print_total_line(column, text);
    }
    activity_totals_ = {};
    if (next) saved_activity_ = next->activity_name();
    show_activity_ = true;
}

void DailyPrintout::location_break(const ReportEntry* next) {
    activity_break(next);
    if (location_totals_.money_cents != 0)
        print_total_line(11, name_in_total(saved_location_) + " activities require a total of " +
                                 money_amount_text(location_totals_.money_cents));
    if (location_totals_.time_count > 1)
        print_total_line(11, name_in_total(saved_location_) + " activities will take " +
                                 duration_phrase(location_totals_.hours, location_totals_.minutes));
    if (line_counter_ != 1) {
        std::memset(at(1), '-', kLineWidth);
        print_line();
    }
    show_location_and_activity_ = true;
    location_totals_ = {};
    if (next) saved_location_ = next->location();
}

void DailyPrintout::person_break(const ReportEntry* next) {
    location_break(next);
    if (person_totals_.money_cents != 0) {
        print_line();
        print_total_line(1, name_in_total(saved_person_) + "'s activities require a total of " +
                                money_amount_text(person_totals_.money_cents));
    }
    if (person_totals_.time_count > 1)
        print_total_line(1, name_in_total(saved_person_) + "'s activities will take " +
                                duration_phrase(person_totals_.hours, person_totals_.minutes));
    banner_printed_ = false;
    if (next) print_page_heading(next->assigned_to());
    person_totals_ = {};
    if (next) saved_person_ = next->assigned_to();
}

bool DailyPrintout::print(const DailySelection& selection, const std::function<void(size_t)>& printed) {
    bool first = true;
    SortedEntries entries(selection);
    size_t count = 0;
    while (const ReportEntry* entry = entries.next()) {
        if (first) {
            saved_person_ = entry->assigned_to();
            saved_location_ = entry->location();
            saved_activity_ = entry->activity_name();
            print_page_heading(saved_person_);
            first = false;
        } else if (saved_person_ != entry->assigned_to()) {
            person_break(entry);
        } else if (saved_location_ != entry->location()) {
            location_break(entry);
        } else if (saved_activity_ != entry->activity_name()) {
            activity_break(entry);
        }

        if (entry->is_reminder() && !banner_printed_) print_reminder_banner();
        const TotalsItem item(entry->money_cents, entry->hours_to_complete, entry->minutes_to_complete);
        print_detail_lines(*entry, item, selection.window);
        if (!entry->is_reminder()) {
            activity_totals_.add(item);
            location_totals_.add(item);
            person_totals_.add(item);
        }
        // The long loop of the report: a termination request ends it.
        if (sink_failed_ || termination_requested()) return false;
        if (printed && ++count % kEntriesPerProgress == 0) printed(count);
    }
    if (entries.failed()) return false;

    person_break(nullptr);
    write_line_after_page_eject();
    return !sink_failed_;
}

}  // namespace

// The lines are formatted on a thread of their own and sent from this one,
// which also hears how far the printing is.
bool print_selection(const DailySelection& selection, CalendarDate report_date, LineSink& sink,
                     const std::function<void(size_t)>& printed) {
    LineHandover handover;
    bool formatted = false;
    std::thread formatting([&] {
        take_no_signals();
        DailyPrintout printout(report_date, handover);
        formatted = printout.print(selection, [&handover](size_t count) { handover.note_printed(count); });
        handover.end();
    });
    const bool sent = handover.send_to(sink, printed);
    formatting.join();
    return formatted && sent;
}

}  // namespace orviks
