// Dates under the two-digit year window: YY 88-99 is 1988-1999, YY 00-87 is
// 2000-2087, leap years by the Gregorian rule. The one home of the weekday,
// leap-year and month-length rules, of the names of weekdays and months, and
// of reading a date or a month as the screens and the command line take them,
// for the screens' header line, the reports and the command line alike.
#pragma once

#include <string>
#include <string_view>

namespace orviks {

// Weekday numbers: 1 Sunday, 2 Monday, ... 7 Saturday.
inline constexpr int kSunday = 1;
inline constexpr int kSaturday = 7;

// The last two-digit year the window names: 2087.
inline constexpr int kLastWindowYear = 87;

// The values a date text's two-digit parts may take (a day may still lie past
// the end of its month; every two-digit year is a year of the window).
struct DatePartRange {
    int lowest;
    int highest;
    bool holds(int value) const { return value >= lowest && value <= highest; }
};
inline constexpr DatePartRange kMonthRange{1, 12};
inline constexpr DatePartRange kDayRange{1, 31};
inline constexpr DatePartRange kYearRange{0, 99};

// One date as small integers: month 1-12, day 1-31, two-digit year 0-99.
struct CalendarDate {
    int mm = 0;
    int dd = 0;
    int yy = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The four-digit year of a two-digit year (0-99).
int full_year(int yy);
bool is_leap_year(int yy);
// 28 to 31 for month 1-12 of the year; 0 for a month outside 1-12.
int days_in_month(int mm, int yy);
// Weekday number 1-7 of a real date; the day must exist in its month.
int day_of_week(int mm, int dd, int yy);
// Day of the year, 1 for 1 January.
int day_of_year(int mm, int dd, int yy);

// The day after a date; 12/31/99 is followed by 01/01/00 (the year 2000).
CalendarDate next_day(CalendarDate date);
// True for 12/31/87, the last day of the year window (31 December 2087).
bool is_last_day_of_window(CalendarDate date);

// The name of weekday 1-7, padded with blanks to 9 characters ("Sunday   ");
// nine blanks for any other number.
const char* weekday_name(int weekday);
// The name of month 1-12 ("January"); its first three letters are the
// abbreviation the reports print.
std::string_view month_name(int mm);

// Reads MM/DD/YY: two digits each, '/' between, month 01-12, day 01-31, any
// year 00-99. The day may still lie past the end of its month.
bool parse_date_text(std::string_view text, CalendarDate& date);
// Reads MM/YY: month 01-12, any year 00-99.
bool parse_month_text(std::string_view text, int& mm, int& yy);

// The date as MM/DD/YY.
std::string date_text(CalendarDate date);

// The forms of a date or a month in a command's argument: M/D/YY and M/YY,
// or YYYY-MM-DD and YYYY-MM.
enum class DateForm { slashes, iso };

// The years a four-digit year may name: those of the two-digit window.
inline constexpr int kFirstFullYear = 1988;
inline constexpr int kLastFullYear = 2087;

// Whether an argument is a date or a month rather than a file name: made of
// digits, '/' and '-' only, with a digit among them. Such an argument is read
// as a date (or month) and refused when it is none, never taken for a file.
bool looks_like_date_argument(std::string_view text);

// Reads a date as people write it: MM/DD/YY with one or two digits for the
// month and the day and two for the year (1/5/27), or YYYY-MM-DD with a year
// 1988-2087 and one or two digits for the month and the day. Month 1-12, day
// 1-31: the day may still lie past the end of its month.
bool read_date_argument(std::string_view text, CalendarDate& date, DateForm& form);
// Reads a month: MM/YY with one or two digits for the month (1/27), or
// YYYY-MM with a year 1988-2087.
bool read_month_argument(std::string_view text, int& mm, int& yy);

// The date in a form: MM/DD/YY, or YYYY-MM-DD.
std::string date_text_in(CalendarDate date, DateForm form);

// A day past the end of its month becomes the month's last day: 02/29 of a
// common year becomes 02/28, 04/31 04/30. Returns true when it was moved.
bool clamp_to_month_end(CalendarDate& date);

}  // namespace orviks
