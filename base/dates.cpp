// Calendar arithmetic under the two-digit year window, the names of weekdays
// and months, and the reading of date and month texts.
#include "base/dates.h"

#include <cstdio>

#include "base/text.h"

namespace orviks {

namespace {

// Maps two-digit years to full years through one window, and derives leap years, month lengths,
// weekdays and the following day from that mapping. The screen readers take fixed-width texts
// apart by position, while the argument readers cut a view at its separators and read each piece
// as a number. Each reader gathers its values in locals and hands them over after the last check,
// so a refused text leaves the caller's values alone. A day such as 02/31 passes the readers;
// clamp_to_month_end is the step that brings it into its month.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstWindowYear = 88;  // 88-99 are the 1900s, 00-87 the 2000s
// Ties the window here to the limits in the header: 1900 + 88 = 1988 and 2000 + 87 = 2087. Moving
// one end without its counterpart stops the build.
static_assert(kFirstFullYear == 1900 + kFirstWindowYear && kLastFullYear == 2000 + kLastWindowYear);
constexpr const char* kWeekdayNames[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                          "Thursday ", "Friday   ", "Saturday "};
constexpr std::string_view kMonthNames[12] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};

// One number of a date argument: 1 to max_digits digits (exactly
// max_digits when exact), and nothing else.
bool read_number(std::string_view text, size_t max_digits, bool exact, int& value) {
    // The length limit also bounds the value: callers ask for at most 4 digits, so the sum below
    // stays within 9999.
    if (text.empty() || text.size() > max_digits || (exact && text.size() != max_digits)) return false;
    // Overwritten even when a later character is refused, so callers pass a local and not their
    // own result.
    value = 0;
    for (const char c : text) {
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Splits the text at its first separator: the part before it goes to head,
// the rest stays in text. False when there is no separator.
bool split_at(std::string_view& text, char separator, std::string_view& head) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return false;
    head = text.substr(0, at);
    // Drops the separator too. Two calls on "1/5/27" give "1" and "5" and leave "27"; a third
    // separator would stay in the rest, where read_number refuses it.
    text.remove_prefix(at + 1);
    return true;
}

// A text with a '/' is read in the form with slashes, any other as ISO; a
// separator of the other form is then no digit and refuses it.
DateForm form_of(std::string_view text) {
    return text.find('/') != std::string_view::npos ? DateForm::slashes : DateForm::iso;
}

// A four-digit year of the window as its two-digit year.
bool read_full_year(std::string_view text, int& yy) {
    int year = 0;
    if (!read_number(text, 4, true, year) || year < kFirstFullYear || year > kLastFullYear) return false;
    // The range check above makes this reversible: 1988 becomes 88 and 2087 becomes 87, and
    // full_year turns both back into the same year.
    yy = year % 100;
    return true;
}

}  // namespace

int full_year(int yy) { return yy >= kFirstWindowYear ? 1900 + yy : 2000 + yy; }

bool is_leap_year(int yy) {
    int year = full_year(yy);
    // The window holds one century year, 2000, which the 400 rule makes a leap year, so yy 0 has a
    // 29 February.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int mm, int yy) {
    // Keeps the table index below within 0-11.
    if (mm < 1 || mm > 12) return 0;
    return mm == 2 && is_leap_year(yy) ? 29 : kDaysInMonth[mm - 1];
}

int day_of_year(int mm, int dd, int yy) {
    int day = dd;
    // Adds the full months before mm: 03/01/00 gives 31 + 29 + 1 = 61.
    for (int month = 1; month < mm; ++month) day += days_in_month(month, yy);
    return day;
}

int day_of_week(int mm, int dd, int yy) {
    // Days since 1 January 1 of the proleptic Gregorian calendar, which was a
    // Monday; 0 below stands for Sunday.
    long year = full_year(yy) - 1;
    long days = year * 365 + year / 4 - year / 100 + year / 400 + day_of_year(mm, dd, yy);
    return static_cast<int>(days % 7) + 1;
}

CalendarDate next_day(CalendarDate date) {
    if (++date.dd > days_in_month(date.mm, date.yy)) {
        date.dd = 1;
        if (++date.mm > 12) {
            date.mm = 1;
            // Wraps 99 to 0, from 1999 to 2000. At the end of the window 87 becomes 88, which
            // means 1988, so a walk forward through the days has to check is_last_day_of_window
            // before it steps.
            date.yy = (date.yy + 1) % 100;
        }
    }
    return date;
}

bool is_last_day_of_window(CalendarDate date) {
    return date.yy == kLastWindowYear && date.mm == 12 && date.dd == 31;
}

const char* weekday_name(int weekday) {
    return weekday >= kSunday && weekday <= kSaturday ? kWeekdayNames[weekday - 1] : "         ";
}

// A month outside 1-12 gives an empty view; the others point at string literals, so the view stays
// valid for the whole run.
std::string_view month_name(int mm) { return mm >= 1 && mm <= 12 ? kMonthNames[mm - 1] : std::string_view(); }

bool parse_date_text(std::string_view text, CalendarDate& date) {
    // The exact length makes the fixed positions below valid, and it refuses one-digit parts such
    // as "1/5/27".
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
    const int mm = two_digit_value(text.substr(0, 2));
    const int dd = two_digit_value(text.substr(3, 2));
    const int yy = two_digit_value(text.substr(6, 2));
    // Also catches non-digits: two_digit_value answers -1 for them, which lies below all three
    // ranges.
    if (!kMonthRange.holds(mm) || !kDayRange.holds(dd) || !kYearRange.holds(yy)) return false;
    date = {mm, dd, yy};
    return true;
}

bool parse_month_text(std::string_view text, int& mm, int& yy) {
    if (text.size() != 5 || text[2] != '/') return false;
    const int month = two_digit_value(text.substr(0, 2));
    const int year = two_digit_value(text.substr(3, 2));
    if (!kMonthRange.holds(month) || !kYearRange.holds(year)) return false;
    mm = month;
    yy = year;
    return true;
}

bool looks_like_date_argument(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (!is_digit(c) && c != '/' && c != '-') return false;
        digit = digit || is_digit(c);
    }
    // Separators alone, such as "-", and an empty text are not dates.
    return digit;
}

bool read_date_argument(std::string_view text, CalendarDate& date, DateForm& form) {
    const DateForm read_form = form_of(text);
    const char separator = read_form == DateForm::slashes ? '/' : '-';
    std::string_view first, second;
    // After both splits the text holds the last part: the year with slashes, the day in ISO form.
    if (!split_at(text, separator, first) || !split_at(text, separator, second)) return false;
    CalendarDate read;
    const bool numbers = read_form == DateForm::slashes
                             ? read_number(first, 2, false, read.mm) && read_number(second, 2, false, read.dd) &&
                                   read_number(text, 2, true, read.yy)
                             : read_full_year(first, read.yy) && read_number(second, 2, false, read.mm) &&
                                   read_number(text, 2, false, read.dd);
    if (!numbers) return false;
    // The year needs no check here: two digits cannot leave 0-99, and read_full_year has already
    // held a four-digit year to the window.
    if (!kMonthRange.holds(read.mm) || !kDayRange.holds(read.dd)) return false;
    date = read;
    form = read_form;
    return true;
}

bool read_month_argument(std::string_view text, int& mm, int& yy) {
    const bool slashes = form_of(text) == DateForm::slashes;
    std::string_view first;
    // One split is enough to refuse a full date: "2027-01-05" leaves "01-05", too long for a
    // month.
    if (!split_at(text, slashes ? '/' : '-', first)) return false;
    int month = 0, year = 0;
    const bool numbers = slashes ? read_number(first, 2, false, month) && read_number(text, 2, true, year)
                                 : read_full_year(first, year) && read_number(text, 2, false, month);
    if (!numbers) return false;
    if (!kMonthRange.holds(month)) return false;
    mm = month;
    yy = year;
    return true;
}

std::string date_text_in(CalendarDate date, DateForm form) {
    if (form == DateForm::slashes) return date_text(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", full_year(date.yy), date.mm, date.dd);
    return text;
}

std::string date_text(CalendarDate date) {
    const int parts[3] = {date.mm, date.dd, date.yy};
    std::string text = "00/00/00";
    for (int i = 0; i < 3; ++i) {
        // Part i starts at position 3 * i, so the slashes at 2 and 5 stay. The final % 10 keeps
        // one digit per place for values that are not negative.
        text[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
        text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return text;
}

bool clamp_to_month_end(CalendarDate& date) {
    // The month must be 1-12: for any other, days_in_month answers 0 and a positive day would be
    // set to 0.
    const int last_day = days_in_month(date.mm, date.yy);
    if (date.dd <= last_day) return false;
    date.dd = last_day;
    return true;
}

}  // namespace orviks
