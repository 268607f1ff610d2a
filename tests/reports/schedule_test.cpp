// Tests of the calendar arithmetic and the schedule rules: weekdays, leap
// years, month tables, report date corrections, the due rule of each
// frequency, the reminder look-ahead and the appointment-time test.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "activity/activity_record.h"
#include "base/dates.h"
#include "reports/schedule.h"
#include "tests/support/schedule_reference.h"

namespace orviks {
namespace {

// --- calendar arithmetic ---------------------------------------------------

struct WeekdayCase {
    // Years are two digits under a window: 88 to 99 stand for 1988 to 1999, and 0 to 87 for 2000
    // to 2087. So the latest date below is the one with yy 87, not the one with yy 99.
    int mm, dd, yy;
    // Counted from 1 for Sunday to 7 for Saturday, one more than the C library's tm_wday.
    int weekday;
};

// The dates sit at the places where a weekday rule can slip: both ends of the window, the step
// from 1999 to 2000, and two leap days. 29 February 2000 is 3 and 1 March is 4, so the leap day
// takes a weekday of its own.
TEST(CalendarArithmetic, WeekdaysOfKnownDates) {
    const WeekdayCase cases[] = {
        {1, 1, 89, 1},    // Sunday
        {1, 1, 88, 6},    // Friday
        {2, 29, 88, 2},   // Monday
        {12, 31, 99, 6},  // Friday
        {1, 1, 0, 7},     // Saturday, 2000
        {2, 29, 0, 3},    // Tuesday
        {3, 1, 0, 4},     // Wednesday
        {12, 1, 26, 3},   // Tuesday, 2026
        {12, 31, 87, 4},  // Wednesday, 2087
    };
    for (const auto& c : cases)
        EXPECT_EQ(day_of_week(c.mm, c.dd, c.yy), c.weekday) << c.mm << "/" << c.dd << "/" << c.yy;
}

// Century years are leap years only when 400 divides them. 2000 is the one century year in the
// window and passes that test, so yy 0 must be leap. The pair 87 and 88 pins the split of the
// window: 2087 on one side, 1988 on the other.
TEST(CalendarArithmetic, LeapYearsAndFebruaryFollowTheGregorianRuleInTheWindow) {
    struct Case {
        int yy;
        bool leap;
        int full;
    };
    const Case cases[] = {{88, true, 1988}, {89, false, 1989}, {96, true, 1996}, {99, false, 1999},
                          {0, true, 2000},  {1, false, 2001},  {4, true, 2004},  {87, false, 2087}};
    for (const auto& c : cases) {
        EXPECT_EQ(full_year(c.yy), c.full) << c.yy;
        EXPECT_EQ(is_leap_year(c.yy), c.leap) << c.yy;
        EXPECT_EQ(days_in_month(2, c.yy), c.leap ? 29 : 28) << c.yy;
    }
}

// Every day of the window, 1988 to 2087, against the C library's calendar.
TEST(CalendarArithmetic, EveryDayOfTheWindowMatchesATrueCalendar) {
    // Keeps a broken rule from flooding the log. The limit is looked at only between years, so the
    // year under way is still finished, and only weekday and day-of-year mismatches count towards
    // it, not wrong month lengths.
    int failures = 0;
    for (int yy = 0; yy <= 99 && failures < 5; ++yy) {
        const int year = yy >= 88 ? 1900 + yy : 2000 + yy;
        for (int mm = 1; mm <= 12; ++mm) {
            std::tm first{};
            first.tm_year = year - 1900;
            first.tm_mon = mm;  // the first of the next month, minus one day
            first.tm_mday = 0;
            // timegm brings fields that are out of range back into range. For February 2000 tm_mon
            // is 2, which is March counted from 0, and day 0 of March becomes 29 February, so
            // tm_mday ends up as 29. December gives tm_mon 12, January of the next year, and comes
            // back as 31. Working in UTC, it cannot shift the date by a local time zone.
            timegm(&first);
            const int true_days = first.tm_mday;
            EXPECT_EQ(days_in_month(mm, yy), true_days) << mm << "/" << yy;
            for (int dd = 1; dd <= true_days; ++dd) {
                std::tm date{};
                date.tm_year = year - 1900;
                date.tm_mon = mm - 1;
                date.tm_mday = dd;
                timegm(&date);
                // timegm has filled in tm_wday and tm_yday, which count from 0, while the
                // functions under test count from 1. 1 January has tm_yday 0 and must give day of
                // year 1.
                if (day_of_week(mm, dd, yy) != date.tm_wday + 1 ||
                    day_of_year(mm, dd, yy) != date.tm_yday + 1) {
                    ADD_FAILURE() << mm << "/" << dd << "/" << yy << ": weekday "
                                  << day_of_week(mm, dd, yy) << " day of year " << day_of_year(mm, dd, yy);
                    ++failures;
                }
            }
        }
    }
}

// --- month tables ------------------------------------------------------------

TEST(MonthTable, WeekdayColumnRunsOnFromTheFirst) {
    const MonthTable table = build_month_table(12, 89);  // 1 December 1989 is a Friday
    EXPECT_FALSE(table.leap);
    EXPECT_EQ(table.days, 31);
    EXPECT_EQ(table.first_weekday, 6);
    // The column is indexed by the day of the month itself, so entry 1 is the first. After
    // Saturday (7) it starts again at Sunday (1).
    EXPECT_EQ(table.weekday[1], 6);
    EXPECT_EQ(table.weekday[2], 7);
    EXPECT_EQ(table.weekday[3], 1);
    // The 31st comes 28 days, four whole weeks, after the 3rd, so it has the same weekday.
    EXPECT_EQ(table.weekday[31], 1);
    for (int d = 1; d <= table.days; ++d) EXPECT_EQ(table.weekday[d], day_of_week(12, d, 89)) << d;

    const MonthTable leap_february = build_month_table(2, 0);
    EXPECT_TRUE(leap_february.leap);
    EXPECT_EQ(leap_february.days, 29);
    EXPECT_EQ(leap_february.first_weekday, 3);
}

// The blocks ignore weekdays: the week is (day - 1) / 7 + 1 in whole numbers. Day 14 gives 13 / 7
// = 1, so week 2, and day 15 gives 14 / 7 = 2, so week 3. Week 5 holds only what is left after day
// 28.
TEST(MonthTable, WeeksOfTheMonthAreBlocksOfSevenFromTheFirst) {
    const MonthTable table = build_month_table(1, 90);
    const std::pair<int, int> cases[] = {{1, 1}, {7, 1}, {8, 2}, {14, 2}, {15, 3},
                                         {21, 3}, {22, 4}, {28, 4}, {29, 5}, {31, 5}};
    for (auto [day, week] : cases) EXPECT_EQ(table.week_of_month[day], week) << day;
}

// The week is the day of the year / 7 + 1 in whole numbers, without the minus one of the weeks of
// the month. So week 1 has six days: 6 January gives 0 + 1, 7 January already 1 + 1. In a common
// year 30 December is day 364, 364 / 7 = 52, hence week 53; in a leap year that day is the 29th.
TEST(MonthTable, WeeksOfTheYearDivideTheDayOfTheYearBySeven) {
    struct Case {
        int mm, dd, yy;
        int week;
    };
    const Case cases[] = {
        {1, 1, 89, 1},   {1, 6, 89, 1},   {1, 7, 89, 2},    {1, 13, 89, 2},  {1, 14, 89, 3},
        {12, 29, 89, 52}, {12, 30, 89, 53}, {12, 31, 89, 53},  // common year
        {12, 28, 88, 52}, {12, 29, 88, 53}, {12, 31, 88, 53},  // leap year
        {12, 28, 0, 52},  {12, 29, 0, 53},  {12, 31, 0, 53},   // 2000 is a leap year
        {3, 1, 0, 9},     {3, 1, 1, 9},     {2, 28, 1, 9},     // day 61 / 60 / 59
        {3, 3, 1, 9},     {3, 4, 1, 10},                       // day 62 / 63
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_month_table(c.mm, c.yy).week_of_year[c.dd], c.week)
            << c.mm << "/" << c.dd << "/" << c.yy;
}

// --- report date correction ------------------------------------------------------

TEST(ReportDateCorrection, ADayPastTheMonthEndBecomesItsLastDay) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"02/29/89", "02/28/89"}, {"02/29/01", "02/28/01"}, {"02/30/89", "02/28/89"},
        {"02/31/88", "02/29/88"}, {"04/31/90", "04/30/90"}, {"11/31/26", "11/30/26"},
        // real dates stay as they are
        {"02/29/88", "02/29/88"}, {"02/29/00", "02/29/00"}, {"12/31/99", "12/31/99"},
        {"01/31/89", "01/31/89"}, {"02/28/89", "02/28/89"},
        // texts that are no date are left alone
        {"13/31/89", "13/31/89"}, {"02/3x/89", "02/3x/89"}, {"02-30-89", "02-30-89"},
    };
    for (const auto& c : cases) {
        // A text that is no date is left alone; a date is clamped.
        CalendarDate date;
        std::string text = c.before;
        bool changed = false;
        // A day past the end of its month has to parse, or the clamp would never see it: 02/30/89
        // gets through here and becomes 02/28/89. A month of 13, a letter among the digits or
        // dashes for slashes fail the parse, and the text is then compared as it was.
        if (parse_date_text(text, date)) {
            changed = clamp_to_month_end(date);
            // Written back even when nothing was clamped, so the real dates also check that
            // parsing and writing give the same eight characters.
            text = date_text(date);
        }
        EXPECT_EQ(text, c.after) << c.before;
        // The return value has to agree with the text: true exactly when the date was moved.
        EXPECT_EQ(changed, std::string(c.before) != c.after) << c.before;
    }
}

// --- the due rule ------------------------------------------------------------------

// An activity with every flag blank and the given frequency; the setters
// below take flag patterns such as "X     X" (Sunday and Saturday).
ActivityRecord activity(char frequency) {
    ActivityRecord record;
    clear_activity_record(record);
    std::memset(record.weekday_flags, ' ', sizeof record.weekday_flags);
    std::memset(record.week_of_month_flags, ' ', sizeof record.week_of_month_flags);
    std::memset(record.month_flags, ' ', sizeof record.month_flags);
    // The weeks of the year are packed bits, not characters, so their empty state is zero. A blank
    // is 0x20 and would set one week in each byte.
    std::memset(record.week_of_year_flags, 0, sizeof record.week_of_year_flags);
    record.frequency[0] = frequency;
    return record;
}

// The length check catches a pattern with a blank too many or too few, which would shift or cut
// the flags. ASSERT_EQ returns only from this helper, so after a failure the test runs on with the
// flags unchanged.
void set_flags(char* flags, size_t width, const std::string& pattern) {
    ASSERT_EQ(pattern.size(), width);
    std::memcpy(flags, pattern.data(), width);
}
// sizeof has to see the array member itself; through a pointer it would give the size of the
// pointer.
#define SET_FLAGS(record, field, pattern) set_flags(record.field, sizeof record.field, pattern)

// Week n of the packed week-of-year flags: week 1 is the top bit of byte 0.
void set_week_of_year(ActivityRecord& record, int week) {
    // Week 10 has index 9: byte 9 / 8 = 1, bit 0x80 >> 1 = 0x40. Week 53 has index 52: byte 6, bit
    // 0x80 >> 4 = 0x08. The OR keeps weeks set before, so calls add up. Weeks count from 1; a week
    // 0 would index before the array.
    record.week_of_year_flags[(week - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((week - 1) % 8));
}

// The fields are two characters without a terminator, so exactly two bytes are copied and a
// one-digit value needs its blank or zero.
void set_digits(char* field, const char* digits) { std::memcpy(field, digits, 2); }

// The days of a month on which the activity falls due.
std::vector<int> due_days(const ActivityRecord& record, int mm, int yy) {
    std::vector<int> days;
    const MonthTable table = build_month_table(mm, yy);
    // Runs to 31 in short months too, so that a day the month does not have would show up in the
    // result. Each day is asked in both forms, by date and by a prepared month table, which must
    // agree.
    for (int dd = 1; dd <= 31; ++dd) {
        const bool due = is_due_on(record, mm, dd, yy);
        EXPECT_EQ(due, is_due_on(record, table, dd)) << "the two forms disagree on " << dd;
        if (due) days.push_back(dd);
    }
    return days;
}

using Days = std::vector<int>;

TEST(DueRule, DailyNeedsTheMonthTheWeekOfTheMonthAndTheWeekday) {
    ActivityRecord record = activity('D');
    SET_FLAGS(record, month_flags, "X           ");   // January
    SET_FLAGS(record, week_of_month_flags, " X   ");  // days 8-14
    SET_FLAGS(record, weekday_flags, " X X   ");      // Monday, Wednesday
    // The second block of January 1990 is the 8th to the 14th. Its Monday is the 8th and its
    // Wednesday the 10th; the Mondays and Wednesdays of the other blocks stay out.
    EXPECT_EQ(due_days(record, 1, 90), (Days{8, 10}));  // 1 January 1990 is a Monday
    EXPECT_EQ(due_days(record, 2, 90), Days{});         // month not set

    // Each of the three flags is needed.
    ActivityRecord no_weekday = record;
    SET_FLAGS(no_weekday, weekday_flags, "       ");
    EXPECT_EQ(due_days(no_weekday, 1, 90), Days{});
    ActivityRecord no_week = record;
    SET_FLAGS(no_week, week_of_month_flags, "     ");
    EXPECT_EQ(due_days(no_week, 1, 90), Days{});

    // The day of month and the weeks of the year play no part.
    set_digits(record.day_of_month, "03");
    set_week_of_year(record, 40);
    EXPECT_EQ(due_days(record, 1, 90), (Days{8, 10}));
}

TEST(DueRule, DailyInWeekFiveFallsOnTheTwentyNinthToTheThirtyFirstOnly) {
    ActivityRecord record = activity('D');
    SET_FLAGS(record, month_flags, "XXXXXXXXXXXX");
    SET_FLAGS(record, week_of_month_flags, "    X");
    SET_FLAGS(record, weekday_flags, "XXXXXXX");
    EXPECT_EQ(due_days(record, 1, 89), (Days{29, 30, 31}));
    EXPECT_EQ(due_days(record, 4, 89), (Days{29, 30}));
    EXPECT_EQ(due_days(record, 2, 89), Days{});  // a common February has no week 5
    // Braces make this a list holding the one day 29; parentheses would make 29 entries. Lists of
    // two or more days stand in parentheses because the macro would split them at the comma.
    EXPECT_EQ(due_days(record, 2, 88), Days{29});
    EXPECT_EQ(due_days(record, 2, 0), Days{29});  // 2000 is a leap year
}

TEST(DueRule, WeeklyNeedsTheWeekdayAndTheWeekOfTheYearWhateverTheMonthFlags) {
    ActivityRecord record = activity('W');
    SET_FLAGS(record, weekday_flags, "X      ");  // Sunday
    set_week_of_year(record, 1);
    set_week_of_year(record, 2);
    set_week_of_year(record, 53);
    // 1989: 1 January (week 1) and 8 January (week 2) are Sundays; 15 January
    // is week 3. No month flag is set.
    EXPECT_EQ(due_days(record, 1, 89), (Days{1, 8}));
    // 31 December 1989 is day 365, and 365 / 7 + 1 = 53. The Sunday before it, the 24th, is day
    // 358 in week 52, which is not set.
    EXPECT_EQ(due_days(record, 12, 89), (Days{31}));  // 31 December 1989, week 53
    // 2006: Sundays 1 and 8 January again, 31 December 2006 too.
    EXPECT_EQ(due_days(record, 1, 6), (Days{1, 8}));
    EXPECT_EQ(due_days(record, 12, 6), (Days{31}));
    // Without its week of the year it is not due.
    std::memset(record.week_of_year_flags, 0, sizeof record.week_of_year_flags);
    EXPECT_EQ(due_days(record, 1, 89), Days{});
}

TEST(DueRule, WeeklyReadsTheWeeksAsTheActivityRecordPacksThem) {
    ActivityRecord record = activity('W');
    SET_FLAGS(record, weekday_flags, "XXXXXXX");
    // Goes through the record's own unpack and pack instead of set_week_of_year, so the due rule
    // is held to the same bit order as the code that stores the weeks. The grid counts from 0, so
    // weeks[52] is week 53.
    WeekGrid grid = unpack_week_flags(record);
    grid.weeks[52] = 'X';  // week 53
    grid.weeks[9] = 'X';   // week 10
    pack_week_flags(grid, record);
    EXPECT_EQ(due_days(record, 12, 89), (Days{30, 31}));
    EXPECT_EQ(due_days(record, 3, 89), (Days{4, 5, 6, 7, 8, 9, 10}));  // days 63-69
}

TEST(DueRule, MonthlyNeedsTheMonthAndItsDayOfTheMonth) {
    ActivityRecord record = activity('M');
    SET_FLAGS(record, month_flags, "XXXX        ");  // January to April
    set_digits(record.day_of_month, "15");
    EXPECT_EQ(due_days(record, 3, 89), Days{15});
    EXPECT_EQ(due_days(record, 5, 89), Days{});  // May not set

    // A day the month lacks is skipped, not moved to the month's last day: the 31st gives nothing
    // in April rather than the 30th.
    set_digits(record.day_of_month, "31");
    EXPECT_EQ(due_days(record, 1, 89), Days{31});
    EXPECT_EQ(due_days(record, 4, 89), Days{});  // April has 30 days

    set_digits(record.day_of_month, "29");
    EXPECT_EQ(due_days(record, 2, 88), Days{29});
    EXPECT_EQ(due_days(record, 2, 89), Days{});
    EXPECT_EQ(due_days(record, 2, 0), Days{29});

    set_digits(record.day_of_month, "00");
    EXPECT_EQ(due_days(record, 1, 89), Days{});
    // A blank counts as the digit 0 in its place, so the side it stands on matters: "5 " is 50, a
    // day no month has, while " 5" is 5.
    set_digits(record.day_of_month, "5 ");  // reads as 50
    EXPECT_EQ(due_days(record, 1, 89), Days{});
    set_digits(record.day_of_month, " 5");
    EXPECT_EQ(due_days(record, 1, 89), Days{5});

    // The weekday and week flags play no part.
    SET_FLAGS(record, weekday_flags, "       ");
    SET_FLAGS(record, week_of_month_flags, "     ");
    EXPECT_EQ(due_days(record, 2, 89), Days{5});
}

TEST(DueRule, AnyOtherFrequencyIsNeverDue) {
    // With all the flags set and day 10 chosen, the other conditions are met, so the frequency
    // alone decides. The lower-case d shows that letter case counts.
    for (char frequency : {' ', 'X', 'd', 'Y'}) {
        ActivityRecord record = activity(frequency);
        SET_FLAGS(record, month_flags, "XXXXXXXXXXXX");
        SET_FLAGS(record, week_of_month_flags, "XXXXX");
        SET_FLAGS(record, weekday_flags, "XXXXXXX");
        std::memset(record.week_of_year_flags, 0xff, sizeof record.week_of_year_flags);
        set_digits(record.day_of_month, "10");
        EXPECT_EQ(due_days(record, 1, 89), Days{}) << "frequency '" << frequency << "'";
    }
}

TEST(DueRule, ADayOutsideItsMonthIsNeverDue) {
    // All flags are set, so only the check of the date itself can answer no. Month 13 has no place
    // among the twelve month flags, and day 0 lies before the first.
    ActivityRecord record = activity('D');
    SET_FLAGS(record, month_flags, "XXXXXXXXXXXX");
    SET_FLAGS(record, week_of_month_flags, "XXXXX");
    SET_FLAGS(record, weekday_flags, "XXXXXXX");
    EXPECT_FALSE(is_due_on(record, 2, 30, 89));
    EXPECT_FALSE(is_due_on(record, 4, 31, 90));
    EXPECT_FALSE(is_due_on(record, 13, 1, 90));
    EXPECT_FALSE(is_due_on(record, 1, 0, 90));
}

// --- reminder look-ahead --------------------------------------------------------

ActivityRecord every_day(const char* reminder_days) {
    ActivityRecord record = activity('D');
    SET_FLAGS(record, month_flags, "XXXXXXXXXXXX");
    SET_FLAGS(record, week_of_month_flags, "XXXXX");
    SET_FLAGS(record, weekday_flags, "XXXXXXX");
    set_digits(record.reminder_days, reminder_days);
    return record;
}

using Reminders = std::vector<ReminderDay>;

TEST(ReminderLookAhead, RunsAcrossTheMonthAndYearEndWithEachDaysOwnTable) {
    // The window starts on the day after the report day, and each hit carries its distance from
    // the report day. 1 January 1990 is 3 days after 29 December 1989.
    EXPECT_EQ(reminder_look_ahead(every_day("05"), 12, 29, 89),
              (Reminders{{{12, 30, 89}, 1}, {{12, 31, 89}, 2}, {{1, 1, 90}, 3}, {{1, 2, 90}, 4}, {{1, 3, 90}, 5}}));

    // A weekly activity of week 53 and week 1: 30 and 31 December 1989 are
    // week 53, 1 to 3 January 1990 week 1 of the new year.
    ActivityRecord weekly = activity('W');
    SET_FLAGS(weekly, weekday_flags, "XXXXXXX");
    set_digits(weekly.reminder_days, "05");
    set_week_of_year(weekly, 53);
    EXPECT_EQ(reminder_look_ahead(weekly, 12, 29, 89), (Reminders{{{12, 30, 89}, 1}, {{12, 31, 89}, 2}}));
    std::memset(weekly.week_of_year_flags, 0, sizeof weekly.week_of_year_flags);
    set_week_of_year(weekly, 1);
    // The offsets still count from the report day, not from the first hit, so the list begins at
    // 3.
    EXPECT_EQ(reminder_look_ahead(weekly, 12, 29, 89),
              (Reminders{{{1, 1, 90}, 3}, {{1, 2, 90}, 4}, {{1, 3, 90}, 5}}));
}

TEST(ReminderLookAhead, Runs1999Into2000WithTheTrueWeekdays) {
    EXPECT_EQ(reminder_look_ahead(every_day("03"), 12, 30, 99),
              (Reminders{{{12, 31, 99}, 1}, {{1, 1, 0}, 2}, {{1, 2, 0}, 3}}));
    // Saturdays only: 1 January 2000 was a Saturday.
    ActivityRecord saturdays = every_day("09");
    SET_FLAGS(saturdays, weekday_flags, "      X");
    // The end of the window counts: 8 January 2000 is exactly 9 days after 30 December 1999 and is
    // still listed.
    EXPECT_EQ(reminder_look_ahead(saturdays, 12, 30, 99), (Reminders{{{1, 1, 0}, 2}, {{1, 8, 0}, 9}}));
}

TEST(ReminderLookAhead, AMonthlyActivityAcrossALeapAndACommonFebruary) {
    ActivityRecord record = activity('M');
    SET_FLAGS(record, month_flags, "  X         ");  // March
    set_digits(record.day_of_month, "01");
    set_digits(record.reminder_days, "03");
    EXPECT_EQ(reminder_look_ahead(record, 2, 27, 0), (Reminders{{{3, 1, 0}, 3}}));  // 2000: 28, 29, 1
    EXPECT_EQ(reminder_look_ahead(record, 2, 27, 1), (Reminders{{{3, 1, 1}, 2}}));  // 2001: 28, 1
}

TEST(ReminderLookAhead, TheWindowLengthDecidesTheOffsets) {
    EXPECT_EQ(reminder_look_ahead(every_day("00"), 6, 1, 89), Reminders{});
    EXPECT_EQ(reminder_look_ahead(every_day("  "), 6, 1, 89), Reminders{});
    const Reminders week = reminder_look_ahead(every_day("07"), 6, 1, 89);
    // Stops the test before the loop below would index past a shorter list.
    ASSERT_EQ(week.size(), 7u);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(week[n - 1], (ReminderDay{{6, 1 + n, 89}, n}));
    const Reminders longest = reminder_look_ahead(every_day("99"), 1, 1, 89);
    ASSERT_EQ(longest.size(), 99u);
    // 1 January is day 1, so 99 days on is day 100. January, February and March 1989 have 31 + 28
    // + 31 = 90 days, which leaves 10 April.
    EXPECT_EQ(longest.back(), (ReminderDay{{4, 10, 89}, 99}));  // 1 January + 99 days
}

TEST(ReminderLookAhead, StopsAtTheLastDayTheYearsCanName) {
    // yy 87 is 2087, and the next year would be written 88, which reads as 1988. The look-ahead
    // therefore ends early with a shorter list instead of jumping back a century.
    EXPECT_EQ(reminder_look_ahead(every_day("05"), 12, 30, 87), (Reminders{{{12, 31, 87}, 1}}));
    EXPECT_EQ(reminder_look_ahead(every_day("05"), 12, 31, 87), Reminders{});
}

TEST(ReminderLookAhead, StartsAfterAReportDayPastItsMonthEnd) {
    // Uncorrected 02/30/89 still moves on to March.
    EXPECT_EQ(reminder_look_ahead(every_day("01"), 2, 30, 89), (Reminders{{{3, 1, 89}, 1}}));
}

TEST(NextDay, CountsMonthAndYearEndsUnderTheWindow) {
    EXPECT_EQ(next_day({1, 31, 89}), (CalendarDate{2, 1, 89}));
    EXPECT_EQ(next_day({2, 28, 89}), (CalendarDate{3, 1, 89}));
    EXPECT_EQ(next_day({2, 28, 0}), (CalendarDate{2, 29, 0}));
    EXPECT_EQ(next_day({12, 31, 99}), (CalendarDate{1, 1, 0}));
    EXPECT_EQ(next_day({12, 31, 5}), (CalendarDate{1, 1, 6}));
}

// --- appointment time --------------------------------------------------------------

TEST(AppointmentTime, IsSetUnlessHoursAndMinutesAreBothZero) {
    struct Case {
        const char* hours;
        const char* minutes;
        const char* half;
        bool has_time;
    };
    // The minutes alone are enough, as 00:30 shows, and so are the hours, as in 12:00. Blanks
    // count as zeros, and the half of the day plays no part: 00:00 is no time with either AM or
    // PM.
    const Case cases[] = {{"00", "00", "AM", false}, {"00", "00", "PM", false}, {"  ", "  ", "AM", false},
                          {"00", "30", "AM", true},  {"12", "00", "PM", true},  {"09", "15", "AM", true}};
    for (const auto& c : cases) {
        ActivityRecord record = activity('D');
        set_digits(record.appointment_hours, c.hours);
        set_digits(record.appointment_minutes, c.minutes);
        set_digits(record.appointment_half, c.half);
        EXPECT_EQ(has_appointment_time(record), c.has_time) << c.hours << ":" << c.minutes << c.half;
    }
}

}  // namespace
}  // namespace orviks
