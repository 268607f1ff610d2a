// Tests of the printing of the daily activity report: golden printouts of
// small fixtures that together reach every kind of line (headings, the
// reminder banner, the five entry forms, every totals line, the page
// overflow and the page ejects), and the page rule and sink failures checked
// on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/daily_report_fixture.h"

namespace orviks {
namespace {

using namespace daily_testing;

TEST(DailyReportPrintout, BasicFixtureMatchesItsGolden) {
    expect_golden("daily_basic.txt", print_report(basic_activities(), kBasicDate));
}

TEST(DailyReportPrintout, NothingDuePrintsOneRuleAndAPageEject) {
    const std::string expected = std::string(80, '-') + "\r\n\f\r\n";
    EXPECT_EQ(print_report({}, kBasicDate), expected);
    // Activities that neither fall due nor remind give the same.
    const std::vector<ActivityRecord> not_due = {
        Activity("09000001", "JONES", "HOME", "LATER").monthly_on("20").remind("05"),
        Activity("09000002", "JONES", "HOME", "NEVER").monthly_on("00").remind("99"),
    };
    EXPECT_EQ(print_report(not_due, kBasicDate), expected);
}

// BROWN has 54 entries of two lines each in one group: the 28th entry's
// first line is the 55th of page 1, so its money line opens page 2, and the
// next entry repeats the location and activity names. On page 2 the
// activity total is line 54 and the location money line the 55th, so the
// rest of BROWN's totals run onto page 3, which is headed BROWN; CLARK
// follows on page 4.
TEST(DailyReportPrintout, PageOverflowAndTotalsOverAPageEnd) {
    std::vector<ActivityRecord> activities;
    for (int i = 1; i <= 54; ++i) {
        char key[9], text[41];
        std::snprintf(key, sizeof key, "1%07d", i);
        std::snprintf(text, sizeof text, "Count shelf %02d", i);
        activities.push_back(Activity(key, "BROWN", "SHOP", "STOCK")
                                 .every_day().takes("00", "10").money("000100").describe(text));
    }
    activities.push_back(Activity("20000001", "CLARK", "YARD", "SWEEP").every_day().describe("Front yard"));
    expect_golden("daily_overflow.txt", print_report(activities, kBasicDate));
}

// Report date Friday 24 December 1999: reminders run into January 2000 and
// sort by their true dates; appointment times sort by the time of day with
// 12 first in its half.
TEST(DailyReportPrintout, RemindersAcrossTheYearEndAndTimesAroundTwelve) {
    const std::vector<ActivityRecord> activities = {
        Activity("10000001", "ADAMS", "DESK", "CALL").every_day().at("01", "00", "PM").describe("One o'clock"),
        Activity("10000002", "ADAMS", "DESK", "CALL").every_day().at("00", "30", "AM").describe("Half past midnight"),
        Activity("10000003", "ADAMS", "DESK", "CALL").every_day().at("12", "15", "PM").describe("Quarter past noon"),
        Activity("10000004", "ADAMS", "DESK", "CALL").every_day().at("11", "59", "AM").describe("Just before noon"),
        Activity("10000005", "ADAMS", "DESK", "CALL").every_day().at("12", "05", "AM").describe("Just after midnight"),
        Activity("10000006", "ADAMS", "HALL", "PARTY").on_weekday(7).remind("09").describe("Saturdays"),
        Activity("10000007", "ADAMS", "HALL", "CLEAN").every_day().remind("09").describe("Every day"),
    };
    expect_golden("daily_year_end.txt", print_report(activities, CalendarDate{12, 24, 99}));
}

// Twelve entries of $9,999.99 and one of $3,456.90 under a ten-character
// activity name: the activity total line with $123,456.78 is 42 characters,
// one too many to start in column 40, so it starts in column 39 and ends in
// column 80.
TEST(DailyReportPrintout, LargeTotalsPrintInFull) {
    std::vector<ActivityRecord> activities;
    for (int i = 1; i <= 13; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "3%07d", i);
        activities.push_back(Activity(key, "EVANS", "BANK", "ABCDEFGHIJ")
                                 .every_day().money(i == 13 ? "345690" : "999999").describe("Deposit"));
    }
    const std::string bytes = print_report(activities, kBasicDate);
    expect_golden("daily_big_money.txt", bytes);
    const std::string total_line = std::string(38, ' ') + "ABCDEFGHIJ requires a total of $123,456.78\r\n";
    EXPECT_NE(bytes.find(total_line), std::string::npos);
}

// $1,234,567.89 does not fit from column 40: the line starts further left
// and still ends in column 80.
TEST(DailyReportPrintout, ActivityTotalTooWideMovesLeft) {
    std::vector<ActivityRecord> activities;
    for (int i = 1; i <= 124; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "4%07d", i);
        activities.push_back(Activity(key, "EVANS", "BANK", "ABCDEFGHIJ")
                                 .every_day().money(i == 124 ? "456912" : "999999").describe("Deposit"));
    }
    const std::string text = readable_printout(print_report(activities, kBasicDate));
    const std::string total = "ABCDEFGHIJ requires a total of $1,234,567.89";
    EXPECT_NE(text.find("\n" + std::string(80 - total.size(), ' ') + total + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n          BANK activities require a total of $1,234,567.89\n"), std::string::npos);
    EXPECT_NE(text.find("\nEVANS's activities require a total of $1,234,567.89\n"), std::string::npos);
}

// 54 one-line entries and the closing rule make 55 lines: the next page
// heading is printed at once, although nothing follows it.
TEST(DailyReportPrintout, TheFiftyFifthLineIsFollowedByAHeadingEvenAtTheEnd) {
    std::vector<ActivityRecord> activities;
    for (int i = 1; i <= 54; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "5%07d", i);
        activities.push_back(Activity(key, "FOX", "LAB", "TEST").every_day().describe("Sample"));
    }
    const std::string text = readable_printout(print_report(activities, kBasicDate));
    const std::string rule(80, '-');
    const std::string ending = rule + "\n<FF>   Activities for FOX                        03/14/89 Tuesday        Page-  2\n\n"
                               "Date/Time  Location   Activity   Time  Description\n"
                               "--------- ---------- ---------- ------ ----------------------------------------\n"
                               "<FF>\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    // Page 2 holds nothing but its heading: 4 heading lines and 55 on page 1.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 55 + 4 + 1);
}

// Every person starts a page: 1000 people make 1000 pages, and the page
// number takes a fourth position when it needs one.
TEST(DailyReportPrintout, PageNumbersPast999PrintInFull) {
    std::vector<ActivityRecord> activities;
    for (int i = 0; i < 1000; ++i) {
        char key[9], person[11];
        std::snprintf(key, sizeof key, "6%07d", i);
        std::snprintf(person, sizeof person, "P%04d", i);
        activities.push_back(Activity(key, person, "ROOM", "TASK").every_day().describe("Work"));
    }
    const std::string text = readable_printout(print_report(activities, kBasicDate));
    EXPECT_NE(text.find("   Activities for P0000                      03/14/89 Tuesday        Page-  1\n"),
              std::string::npos);
    EXPECT_NE(text.find("<FF>   Activities for P0998                      03/14/89 Tuesday        Page-999\n"),
              std::string::npos);
    EXPECT_NE(text.find("<FF>   Activities for P0999                      03/14/89 Tuesday        Page-1000\n"),
              std::string::npos);
}

// Fields holding escape sequences, CR, LF, form feeds, tabs, NUL and DEL:
// each of those bytes prints as a blank wherever its field goes (heading,
// names, description lines, appointment time, totals lines), so the only line
// ends and page breaks are the report's own. A second description half of
// blanks and control bytes alone prints no line.
TEST(DailyReportPrintout, ControlBytesOfFieldsPrintAsBlanks) {
    using namespace std::string_literals;
    const std::vector<ActivityRecord> activities = {
        Activity("08000001", "AN\rN\n", "OF\fFICE", "CALL\x1b[2J")
            .every_day().at("09", "30", "\x1bM").money("001000").takes("00", "30")
            .describe("Ring \x1b[31mred\x1b[0m back", "\r\n\f\t \x7f"),
        Activity("08000002", "AN\rN\n", "OF\fFICE", "CALL\x1b[2J")
            .every_day().money("000500").takes("01", "00")
            .describe("Line\vone\0"s, "and\ttwo\x7f"),
        Activity("08000003", "AN\rN\n", "OF\fFICE", "NOTE\x07")
            .on_weekday(4).at("10", "\x1b" "5", "\aM").remind("02").describe("Bell\a"),
    };
    const std::string bytes = print_report(activities, kBasicDate);
    expect_golden("daily_control_bytes.txt", bytes);
    for (unsigned char c : bytes)
        EXPECT_TRUE((c >= 32 && c != 127) || c == '\r' || c == '\n' || c == '\f') << "byte " << int(c);
}

// Activities enough for a printout of many blocks between the formatting
// and the sending thread (about 1.5 MB).
std::vector<ActivityRecord> many_activities() {
    std::vector<ActivityRecord> activities;
    for (int i = 0; i < 3000; ++i) {
        char key[12], person[12];
        std::snprintf(key, sizeof key, "%08d", i);
        std::snprintf(person, sizeof person, "P%d", i % 7);
        activities.push_back(Activity(key, person, "HOME", "WORK").every_day().remind("05").describe(key));
    }
    return activities;
}

TEST(DailyReportPrintout, StopsAtTheFirstSinkFailure) {
    const struct {
        const char* what;
        std::vector<ActivityRecord> activities;
        std::vector<int> fail_at;
    } cases[] = {
        {"a short printout", basic_activities(), {0, 1, 5, 30}},
        {"a long one", many_activities(), {0, 700, 9000, 18000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DailySelector selector(kBasicDate);
        for (const ActivityRecord& activity : c.activities) selector.add(activity);
        const DailySelection selection = selector.take_sorted();

        PrintoutRecorder whole;
        whole.fail_from_call = INT_MAX;  // never, the calls counted
        ASSERT_TRUE(print_selection(selection, kBasicDate, whole));
        ASSERT_GT(whole.calls, c.fail_at.back());
        for (int fail_at : c.fail_at) {
            PrintoutRecorder recorder;
            recorder.fail_from_call = fail_at;
            EXPECT_FALSE(print_selection(selection, kBasicDate, recorder)) << fail_at;
            // What was sent is the beginning of the whole printout, and nothing
            // was tried after the failed call.
            EXPECT_EQ(whole.bytes.compare(0, recorder.bytes.size(), recorder.bytes), 0) << fail_at;
            EXPECT_EQ(recorder.calls, fail_at + 1) << fail_at;
        }
    }
}

}  // namespace
}  // namespace orviks
