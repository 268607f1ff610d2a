// Calendar arithmetic under the two-digit year window.
#include "reports/calendar.h"

namespace orviks {

namespace {
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstWindowYear = 88;  // 88-99 are the 1900s, 00-87 the 2000s
constexpr const char* kWeekdayNames[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                          "Thursday ", "Friday   ", "Saturday "};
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

const char* weekday_name(int weekday) {
    return weekday >= kSunday && weekday <= kSaturday ? kWeekdayNames[weekday - 1] : "         ";
}

int day_of_week(int mm, int dd, int yy) {
    // Days since 1 January 1 of the proleptic Gregorian calendar, which was a
    // Monday; 0 below stands for Sunday.
    long year = full_year(yy) - 1;
    long days = year * 365 + year / 4 - year / 100 + year / 400 + day_of_year(mm, dd, yy);
    return static_cast<int>(days % 7) + 1;
}

}  // namespace orviks
