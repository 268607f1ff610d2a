// Tests of the rules of the daily activity report that stand apart from the
// printed page: the money amount edit, the duration phrase, the totals of a
// block, which entries an activity gives and the order of the sorted entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/dates.h"
#include "reports/daily_totals.h"
#include "reports/schedule.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/schedule_reference.h"

namespace orviks {
namespace {

using namespace daily_testing;

TEST(DailyReportMoney, AmountEdit) {
    const struct {
        uint64_t cents;
        const char* text;
    } cases[] = {
        {75, "$.75"},          {5, "$.05"},
        {0, "$.00"},           {500, "$5.00"},
        {23456, "$234.56"},    {123456, "$1,234.56"},
        {999999, "$9,999.99"}, {100000, "$1,000.00"},
        // Totals beyond six digits print in full.
        {1000000, "$10,000.00"},       {12345678, "$123,456.78"},
        {123456789, "$1,234,567.89"}, {100000000000, "$1,000,000,000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(money_amount_text(c.cents), c.text) << c.cents;
}

TEST(DailyReportDuration, Phrase) {
    const struct {
        uint64_t hours, minutes;
        const char* phrase;
    } cases[] = {
        {2, 30, " 2 hours and 30 minutes"},
        {0, 150, " 2 hours and 30 minutes"},
        {1, 0, " 1 hour"},
        {12, 0, "12 hours"},
        {0, 60, "60 minutes"},  // exactly 60 minutes are not carried
        {0, 61, " 1 hour and  1 minutes"},
        {0, 5, " 5 minutes"},
        {0, 45, "45 minutes"},
        {3, 75, " 4 hours and 15 minutes"},
        {0, 120, " 2 hours"},
        // 100 hours and more print in full.
        {99, 120, "101 hours"},
        {250, 7, "250 hours and  7 minutes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duration_phrase(c.hours, c.minutes), c.phrase) << c.hours << "h " << c.minutes << "m";
}

TEST(DailyReportTotals, CountOnlyWhatIsThere) {
    TotalsBlock block;
    block.add(Activity("1", "A", "B", "C").money("000075").takes("01", "30"));
    block.add(Activity("2", "A", "B", "C").money("000000").takes("00", "00"));
    block.add(Activity("3", "A", "B", "C").money("999999").takes("00", "45"));
    // A blank digit counts as zero: " 5" is 5 hours, "  " none.
    block.add(Activity("4", "A", "B", "C").money("      ").takes(" 5", "  "));
    EXPECT_EQ(block.money_cents, 1000074u);
    EXPECT_EQ(block.money_count, 2u);
    EXPECT_EQ(block.time_count, 3u);
    EXPECT_EQ(block.hours, 6u);
    EXPECT_EQ(block.minutes, 75u);
}

// The entries of a selection, as "kind date weekday" (date blank for today's).
std::vector<std::string> entry_forms(const std::vector<ActivityRecord>& activities, CalendarDate date) {
    DailySelector selector(date);
    for (const ActivityRecord& activity : activities) selector.add(activity);
    const DailySelection selection = selector.take_sorted();
    std::vector<std::string> forms;
    SortedEntries entries(selection);
    while (const ReportEntry* entry = entries.next()) {
        std::string form = std::string(1, entry->entry_kind()) + " ";
        if (entry->is_reminder()) {
            const CalendarDate& day = selection.window.date(entry->reminder_offset());
            char text[16];
            std::snprintf(text, sizeof text, "%04d%02d%02d %d", full_year(day.yy), day.mm, day.dd,
                          selection.window.weekday(entry->reminder_offset()));
            form += text;
        } else {
            form += "         0";
        }
        forms.push_back(form);
    }
    return forms;
}

TEST(DailyReportSelection, EntryKindsByDayAndAppointmentTime) {
    // Tuesday 14 March 1989; every activity falls due every day.
    using Forms = std::vector<std::string>;
    EXPECT_EQ(entry_forms({Activity("1", "A", "L", "N").every_day().at("09", "00", "AM")}, kBasicDate),
              (Forms{"1          0"}));
    EXPECT_EQ(entry_forms({Activity("1", "A", "L", "N").every_day()}, kBasicDate), (Forms{"2          0"}));
    // Reminders 1 to 6 days ahead are kinds 3 and 4; the 7th day and later 5.
    EXPECT_EQ(entry_forms({Activity("1", "A", "L", "N").every_day().at("00", "30", "AM").remind("08")}, kBasicDate),
              (Forms{"1          0", "3 19890315 4", "3 19890316 5", "3 19890317 6", "3 19890318 7",
                     "3 19890319 1", "3 19890320 2", "5 19890321 3", "5 19890322 4"}));
    EXPECT_EQ(entry_forms({Activity("1", "A", "L", "N").monthly_on("20").remind("06")}, kBasicDate),
              (Forms{"4 19890320 2"}));
    EXPECT_EQ(entry_forms({Activity("1", "A", "L", "N").monthly_on("21").remind("07")}, kBasicDate),
              (Forms{"5 19890321 3"}));
    // Only frequencies D, W and M are reported.
    EXPECT_TRUE(entry_forms({Activity("1", "A", "L", "N").every_day().frequency('X').remind("05")}, kBasicDate)
                    .empty());
}

TEST(DailyReportSelection, KeepsOnlyActivitiesWithEntries) {
    DailySelector selector(kBasicDate);
    selector.add(Activity("1", "A", "L", "N").monthly_on("01"));
    selector.add(Activity("2", "A", "L", "N").every_day().remind("02"));
    const DailySelection selection = selector.take_sorted();
    ASSERT_EQ(selection.size(), 3u);
    SortedEntries entries(selection);
    while (const ReportEntry* entry = entries.next()) EXPECT_EQ(std::string(entry->record_key, 1), "2");
}

// The reminder days of the selection are those of the look-ahead rule, also
// across month and year ends, in leap years and up to the last day the
// two-digit years name (12/31/87).
TEST(DailyReportSelection, RemindersAreThoseOfTheLookAhead) {
    Activity weekly = Activity("05", "A", "L", "N").on_weekday(3).remind("99");
    ActivityRecord weekly_record = weekly;
    weekly_record.frequency[0] = 'W';
    weekly_record.week_of_year_flags[0] = 0xA5;  // weeks 1, 3, 6 and 8
    weekly_record.week_of_year_flags[6] = 0x08;  // week 53
    const std::vector<ActivityRecord> activities = {
        Activity("01", "A", "L", "N").every_day().remind("99"),
        Activity("02", "A", "L", "N").on_weekday(1).remind("45"),
        Activity("03", "A", "L", "N").monthly_on("29").remind("99"),
        Activity("04", "A", "L", "N").monthly_on("31").remind("70"),
        weekly_record,
    };
    const CalendarDate dates[] = {{3, 14, 89}, {12, 24, 99}, {2, 20, 88}, {1, 31, 0},
                                  {11, 30, 89}, {12, 25, 87}, {12, 31, 87}, {10, 15, 87}};
    for (const CalendarDate& date : dates) {
        for (const ActivityRecord& activity : activities) {
            DailySelector selector(date);
            selector.add(activity);
            const DailySelection selection = selector.take_sorted();
            std::vector<ReminderDay> selected;
            SortedEntries entries(selection);
            while (const ReportEntry* entry = entries.next())
                if (entry->is_reminder())
                    selected.push_back({selection.window.date(entry->reminder_offset()), entry->reminder_offset()});
            // One activity: its reminders are sorted by kind, then by date.
            std::stable_sort(selected.begin(), selected.end(),
                             [](const ReminderDay& a, const ReminderDay& b) { return a.offset < b.offset; });
            EXPECT_EQ(selected, reminder_look_ahead(activity, date.mm, date.dd, date.yy))
                << date.mm << "/" << date.dd << "/" << date.yy << " record " << activity.record_key[1];
        }
    }
}

// The sorted entries as the descriptions of their activities.
std::vector<std::string> sorted_descriptions(const std::vector<ActivityRecord>& activities, CalendarDate date) {
    DailySelector selector(date);
    for (const ActivityRecord& activity : activities) selector.add(activity);
    const DailySelection selection = selector.take_sorted();
    std::vector<std::string> out;
    SortedEntries entries(selection);
    while (const ReportEntry* entry = entries.next()) {
        std::string text(entry->description, 40);
        out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return out;
}

TEST(DailyReportOrder, KeysInTheirOrder) {
    // Released in the reverse of the report order.
    const std::vector<ActivityRecord> activities = {
        Activity("09", "ZED", "AAA", "AAA").every_day().describe("person ZED"),
        Activity("08", "AMY", "AAA", "AAA").on_weekday(4).remind("01").describe("AMY reminder"),
        Activity("07", "AMY", "ZZZ", "AAA").every_day().describe("AMY today ZZZ"),
        Activity("06", "AMY", "MMM", "ZZZ").every_day().describe("AMY MMM ZZZ"),
        Activity("05", "AMY", "MMM", "AAA").every_day().priority("90").describe("AMY MMM AAA priority 9"),
        Activity("04", "AMY", "MMM", "AAA").every_day().priority("10").at("02", "00", "PM").describe("timed"),
        Activity("03", "AMY", "MMM", "AAA").every_day().priority("10").describe("untimed"),
    };
    EXPECT_EQ(sorted_descriptions(activities, kBasicDate),
              (std::vector<std::string>{"timed", "untimed", "AMY MMM AAA priority 9", "AMY MMM ZZZ",
                                        "AMY today ZZZ", "AMY reminder", "person ZED"}));
}

TEST(DailyReportOrder, RemindersByTheirTrueDateAcrossTheYear2000) {
    // From Thursday 30 December 1999, ten days of a Saturday and a Monday
    // activity: 01/01/00, 01/03/00 and 01/08/00 are in the year 2000.
    const std::vector<ActivityRecord> activities = {
        Activity("01", "A", "L", "N").on_weekday(7).remind("10").describe("Saturday"),
        Activity("02", "A", "L", "N").on_weekday(2).remind("10").describe("Monday"),
    };
    EXPECT_EQ(entry_forms(activities, CalendarDate{12, 30, 99}),
              (std::vector<std::string>{"4 20000101 7", "4 20000103 2", "5 20000108 7"}));
    // Report date 12/28/99: 12/31/99 (offset 3) and 01/01/00 (offset 4).
    const std::vector<ActivityRecord> every_day = {Activity("03", "A", "L", "N").every_day().remind("04")};
    EXPECT_EQ(entry_forms(every_day, CalendarDate{12, 28, 99}),
              (std::vector<std::string>{"2          0", "4 19991229 4", "4 19991230 5", "4 19991231 6",
                                        "4 20000101 7"}));
}

TEST(DailyReportOrder, AppointmentTimesByTheTimeOfDay) {
    const char* times[][3] = {{"01", "00", "PM"}, {"12", "59", "PM"}, {"11", "00", "PM"}, {"12", "15", "PM"},
                              {"00", "30", "AM"}, {"11", "59", "AM"}, {"12", "05", "AM"}, {"01", "00", "AM"}};
    std::vector<ActivityRecord> activities;
    int key = 10;
    for (const auto& t : times)
        activities.push_back(Activity(std::to_string(key++), "A", "L", "N")
                                 .every_day().at(t[0], t[1], t[2])
                                 .describe(std::string(t[0]) + ":" + t[1] + t[2]));
    EXPECT_EQ(sorted_descriptions(activities, kBasicDate),
              (std::vector<std::string>{"12:05AM", "00:30AM", "01:00AM", "11:59AM", "12:15PM", "12:59PM",
                                        "01:00PM", "11:00PM"}));
}

TEST(DailyReportOrder, EqualEntriesKeepTheOrderOfRelease) {
    std::vector<ActivityRecord> activities;
    std::vector<std::string> expected;
    // Equal in every key (12:30AM and 00:30AM are one time of day); the
    // file order is the release order.
    for (int i = 0; i < 40; ++i) {
        const std::string text = "entry " + std::to_string(i);
        activities.push_back(Activity(std::to_string(10 + i), "A", "L", "N")
                                 .every_day().at(i % 2 ? "12" : "00", "30", "AM").describe(text));
        expected.push_back(text);
    }
    EXPECT_EQ(sorted_descriptions(activities, kBasicDate), expected);
}

}  // namespace
}  // namespace orviks
