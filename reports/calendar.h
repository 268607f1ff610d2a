// Calendar arithmetic under the two-digit year window: YY 88-99 is 1988-1999,
// YY 00-87 is 2000-2087. Leap years follow the Gregorian rule. These are the
// one home of the weekday and leap-year rules, used by the header line of the
// screens and by the reports alike.
#pragma once

namespace orviks {

// Weekday numbers: 1 Sunday, 2 Monday, ... 7 Saturday.
inline constexpr int kSunday = 1;
inline constexpr int kSaturday = 7;

// The four-digit year of a two-digit year (0-99).
int full_year(int yy);
bool is_leap_year(int yy);
// 28 to 31 for month 1-12 of the year.
int days_in_month(int mm, int yy);
// Weekday number 1-7 of a real date; the day must exist in its month.
int day_of_week(int mm, int dd, int yy);
// Day of the year, 1 for 1 January.
int day_of_year(int mm, int dd, int yy);
// The name of weekday 1-7, padded with blanks to 9 characters ("Sunday   ").
const char* weekday_name(int weekday);

}  // namespace orviks
