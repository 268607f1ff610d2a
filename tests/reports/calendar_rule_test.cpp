// The recurrence rules of the calendar export: the rule of each row of the
// table written as expected, and the property that libical's own expansion
// of every exported event (rule or list of dates), from 1988 to 2087, gives
// exactly the due dates of the due rule. ORVIKS_CALENDAR_CASES sets the
// number of random activities (a bounded run by default; the fuzz target
// runs the same property at length).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reports/calendar_events.h"
#include "reports/calendar_rule.h"
#include "reports/ical_handle.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/calendar_property.h"

namespace orviks {
namespace {

using test::make_record;

// Checks the recurrence rule of an activity in two ways: its text against literals, and its dates
// against the due rule through the shared check functions, which return an empty string on
// agreement. The helpers build records from fixed-width flag strings, and rule_cases supplies the
// table that the first test walks. The appointment test shifts one record's time near the end of
// the year window, and the property test feeds seeded random bytes through the same two checks.
void set_weeks_of_year(ActivityRecord& record, int first, int last) {
    // Week 1 is the high bit of byte 0, and week 53 is (52 / 8, 52 % 8), so byte 6, mask 0x08.
    // Bits are OR-ed in, so several calls on one record add up.
    for (int week = first; week <= last; ++week)
        record.week_of_year_flags[(week - 1) / 8] |= static_cast<uint8_t>(1u << (7 - (week - 1) % 8));
}

ActivityRecord activity(char frequency, const char* weekdays, const char* weeks_of_month, const char* months,
                        const char* day_of_month = "00") {
    // The copies below take exactly 7, 5, 12 and 2 bytes and no terminator, so each argument must
    // be at least that long, blanks included.
    ActivityRecord record = make_record("08000000", "Rule");
    record.frequency[0] = frequency;
    std::memcpy(record.weekday_flags, weekdays, 7);
    std::memcpy(record.week_of_month_flags, weeks_of_month, 5);
    std::memcpy(record.month_flags, months, 12);
    std::memcpy(record.day_of_month, day_of_month, 2);
    return record;
}

std::string rule_text(const ActivityRecord& record) {
    std::optional<icalrecurrencetype> rule = recurrence_of(record);
    if (!rule) return "(none)";
    // The returned string is copied out before text is destroyed.
    const ical::Text text(icalrecurrencetype_as_string_r(&*rule));
    return text.get();
}

constexpr const char* kAllMonths = "XXXXXXXXXXXX";

struct RuleCase {
    const char* name;
    ActivityRecord record;
    const char* rule;  // as libical writes it: FREQ, then BYDAY, BYMONTHDAY, BYYEARDAY, BYMONTH
};

std::vector<RuleCase> rule_cases() {
    ActivityRecord weekly_all = activity('W', " X X   ", "     ", "            ");
    set_weeks_of_year(weekly_all, 1, 53);
    ActivityRecord weekly_ends = activity('W', "      X", "     ", "            ");
    // Two calls leave a gap from week 2 to 52. The expected days follow week = day / 7 + 1: week 1
    // has only days 1 to 6, and week 53 starts at day 364.
    set_weeks_of_year(weekly_ends, 1, 1);
    set_weeks_of_year(weekly_ends, 53, 53);
    ActivityRecord weekly_52 = activity('W', "XXXXXXX", "     ", "            ");
    set_weeks_of_year(weekly_52, 52, 52);
    ActivityRecord weekly_1_to_52 = activity('W', "X      ", "     ", "            ");
    set_weeks_of_year(weekly_1_to_52, 1, 52);
    ActivityRecord weekly_past_53 = activity('W', "X      ", "     ", "            ");
    // These are the three bits left in byte 6 after week 53; no day falls in them, so no rule is
    // expected although flags are set.
    set_weeks_of_year(weekly_past_53, 54, 56);
    return {
        {"D all weeks", activity('D', " X   X ", "XXXXX", "X X         "),
         "FREQ=DAILY;BYDAY=MO,FR;BYMONTH=1,3"},
        {"D all weeks, months and weekdays", activity('D', "XXXXXXX", "XXXXX", kAllMonths), "FREQ=DAILY"},
        {"D some weeks", activity('D', "  X    ", "X X X", kAllMonths), "FREQ=MONTHLY;BYDAY=1TU,3TU,5TU"},
        {"D week 5 in February", activity('D', "X     X", "    X", " X          "),
         "FREQ=MONTHLY;BYDAY=5SU,5SA;BYMONTH=2"},
        {"D an empty group", activity('D', "       ", "XXXXX", kAllMonths), "(none)"},
        {"W all weeks 1-53", weekly_all, "FREQ=WEEKLY;BYDAY=MO,WE"},
        {"W weeks 1 and 53", weekly_ends, "FREQ=YEARLY;BYDAY=SA;BYYEARDAY=1,2,3,4,5,6,364,365,366"},
        {"W week 52, every weekday", weekly_52, "FREQ=YEARLY;BYYEARDAY=357,358,359,360,361,362,363"},
        {"W weeks 1-52 are some weeks", weekly_1_to_52, "FREQ=YEARLY;BYDAY=SU;BYYEARDAY=1,2,3"},
        {"W only weeks 54-56", weekly_past_53, "(none)"},
        {"M all months", activity('M', "       ", "     ", kAllMonths, "31"), "FREQ=MONTHLY;BYMONTHDAY=31"},
        {"M 29 February", activity('M', "       ", "     ", " X          ", "29"),
         "FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2"},
        {"M day 00", activity('M', "       ", "     ", kAllMonths, "00"), "(none)"},
        {"M day 5 and a blank is 50", activity('M', "       ", "     ", kAllMonths, "5 "), "(none)"},
        {"M no month", activity('M', "       ", "     ", "            ", "10"), "(none)"},
        {"another frequency", activity('Y', "XXXXXXX", "XXXXX", kAllMonths, "10"), "(none)"},
    };
}

TEST(CalendarRule, EachRowOfTheTableGivesItsRuleAndExactlyItsDueDates) {
    for (const RuleCase& c : rule_cases()) {
        std::string expected = c.rule;
        if (expected == "FREQ=YEARLY;BYDAY=SU;BYYEARDAY=1,2,3") {  // weeks 1-52: days 1 to 363
            // Day 1 goes in without a comma, so the loop can put one before every later day. Day
            // 363 is the last with 363 / 7 + 1 = 52.
            expected = "FREQ=YEARLY;BYDAY=SU;BYYEARDAY=1";
            for (int day = 2; day <= 363; ++day) expected += "," + std::to_string(day);
        }
        EXPECT_EQ(rule_text(c.record), expected) << c.name;
        EXPECT_EQ(test::check_recurrence_rule(c.record, {1, 1, 88}), "") << c.name;
        // Starting two days before 29 February 1988, 400 days take in the leap day, a year end and
        // the end of a 28-day February.
        EXPECT_EQ(test::check_date_list(c.record, {2, 27, 88}, 400), "") << c.name;
    }
}

TEST(CalendarRule, AnAppointmentInAZoneIsDueToTheLastDayOfTheWindow) {
    // 11:30 PM in Berlin on 12/31/87 is 22:30 UTC: UNTIL must reach it.
    ActivityRecord record = activity('D', "XXXXXXX", "XXXXX", kAllMonths);
    std::memcpy(record.appointment_hours, "11", 2);
    std::memcpy(record.appointment_minutes, "30", 2);
    std::memcpy(record.appointment_half, "PM", 2);
    EXPECT_EQ(test::check_recurrence_rule(record, {12, 1, 87}), "");
    // The minutes stay 30, so this is 12:30 AM, which in Berlin's winter is 23:30 UTC of the day
    // before.
    std::memcpy(record.appointment_hours, "12", 2);
    std::memcpy(record.appointment_half, "AM", 2);
    EXPECT_EQ(test::check_recurrence_rule(record, {12, 1, 87}), "");
}

int case_count() {
    const char* count = std::getenv("ORVIKS_CALENDAR_CASES");
    // Unset, non-numeric, zero and negative values all give 80.
    return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 80;
}

TEST(CalendarRuleProperty, LibicalsExpansionEqualsTheDueRuleForRandomActivities) {
    // The fixed seed makes case n the same in every run, whatever the count, since each case uses
    // 96 draws.
    std::mt19937 random(20260105);
    const int count = case_count();
    int failures = 0;
    for (int n = 0; n < count && failures < 3; ++n) {
        uint8_t bytes[96];
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        const test::CalendarCase drawn = test::calendar_case_from_bytes(bytes, sizeof bytes);
        const std::string rule = test::check_recurrence_rule(drawn.record, drawn.from);
        const std::string dates = test::check_date_list(drawn.record, drawn.from, drawn.date_list_days);
        EXPECT_EQ(rule, "") << "case " << n;
        EXPECT_EQ(dates, "") << "case " << n;
        // A case that fails both checks counts once, and the loop ends after three failing cases.
        failures += !rule.empty() || !dates.empty();
    }
}

}  // namespace
}  // namespace orviks
