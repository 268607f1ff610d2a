// Calendar arithmetic under the two-digit year window, the names of weekdays
// and months, and the reading of date and month texts.
#include "base/dates.h"

#include "base/text.h"

namespace orviks {

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstWindowYear = 88;  // 88-99 are the 1900s, 00-87 the 2000s
constexpr const char* kWeekdayNames[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                          "Thursday ", "Friday   ", "Saturday "};
constexpr std::string_view kMonthNames[12] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};

}  // namespace

int full_year(int yy) { return yy >= kFirstWindowYear ? 1900 + yy : 2000 + yy; }

bool is_leap_year(int yy) {
    int year = full_year(yy);
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int mm, int yy) {
    if (mm < 1 || mm > 12) return 0;
    return mm == 2 && is_leap_year(yy) ? 29 : kDaysInMonth[mm - 1];
}

int day_of_year(int mm, int dd, int yy) {
    int day = dd;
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

std::string_view month_name(int mm) { return mm >= 1 && mm <= 12 ? kMonthNames[mm - 1] : std::string_view(); }

bool parse_date_text(std::string_view text, CalendarDate& date) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
    const int mm = two_digit_value(text.substr(0, 2));
    const int dd = two_digit_value(text.substr(3, 2));
    const int yy = two_digit_value(text.substr(6, 2));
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

std::string date_text(CalendarDate date) {
    const int parts[3] = {date.mm, date.dd, date.yy};
    std::string text = "00/00/00";
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
        text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return text;
}

bool clamp_to_month_end(CalendarDate& date) {
    const int last_day = days_in_month(date.mm, date.yy);
    if (date.dd <= last_day) return false;
    date.dd = last_day;
    return true;
}

}  // namespace orviks
