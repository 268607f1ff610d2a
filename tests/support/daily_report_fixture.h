// Helpers for the tests of the daily activity report: a builder of activity
// records, a line sink that collects the printed bytes as the printer sends
// them, the readable form of a printout and the golden printouts.
//
// Golden printouts (golden/daily_*.txt) are kept readable: each CR LF of the
// printer is stored as a plain line end, and each form feed as the four
// characters "<FF>" at the start of the line it precedes. readable_printout()
// makes this form from the exact bytes, so the comparison still covers every
// byte sent. Setting ORVIKS_UPDATE_GOLDEN=1 rewrites the golden files from the
// printouts (to be read and checked by hand before they are committed).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"
#include "tests/support/activity_builder.h"
#include "reports/daily_printout.h"
#include "reports/daily_selection.h"
#include "tests/support/print_test_support.h"

namespace orviks::daily_testing {

using print_testing::fs::path;

// An activity, initial values first; each setter returns the builder.
class Activity : public testing_support::ActivityBuilder<Activity> {
public:
    Activity(std::string_view record_key, std::string_view person, std::string_view location,
             std::string_view name) {
        put(record_.record_key, record_key);
        put(record_.assigned_to, person);
        put(record_.location, location);
        put(record_.activity_name, name);
    }

    // Falls due every day of every month.
    Activity& every_day() {
        record_.frequency[0] = 'D';
        std::memset(record_.weekday_flags, 'X', sizeof record_.weekday_flags);
        std::memset(record_.week_of_month_flags, 'X', sizeof record_.week_of_month_flags);
        std::memset(record_.month_flags, 'X', sizeof record_.month_flags);
        return *this;
    }
    // Falls due on one weekday (1 Sunday .. 7 Saturday) of every week.
    Activity& on_weekday(int weekday) {
        every_day();
        std::memset(record_.weekday_flags, ' ', sizeof record_.weekday_flags);
        record_.weekday_flags[weekday - 1] = 'X';
        return *this;
    }
    // Falls due on one day of every month.
    Activity& monthly_on(std::string_view day) {
        record_.frequency[0] = 'M';
        put(record_.day_of_month, day);
        std::memset(record_.month_flags, 'X', sizeof record_.month_flags);
        return *this;
    }
    Activity& frequency(char f) {
        record_.frequency[0] = f;
        return *this;
    }
};

// Collects the bytes exactly as the printer sends them: CR LF after each
// line, a form feed for each page eject. It can be told to fail from the
// n-th call on.
class PrintoutRecorder : public LineSink {
public:
    bool write_line(std::string_view line) override {
        if (failing()) return false;
        bytes.append(line).append("\r\n");
        return true;
    }
    bool page_eject() override {
        if (failing()) return false;
        bytes += '\f';
        return true;
    }

    std::string bytes;
    int fail_from_call = -1;  // -1: never fails
    int calls = 0;            // of write_line and page_eject, the failed ones included

private:
    bool failing() { return fail_from_call >= 0 && calls++ >= fail_from_call; }
};

// The printout in the form of the golden files (see the top of this file).
inline std::string readable_printout(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\f') {
            text += "<FF>";
        } else if (bytes.compare(i, 2, "\r\n") == 0) {
            text += '\n';
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            ADD_FAILURE() << "a lone CR or LF at byte " << i;
            text += bytes[i];
        } else {
            text += bytes[i];
        }
    }
    return text;
}

inline path golden_path(const std::string& name) {
    return path(ORVIKS_FIXTURES) / "reports" / "golden" / name;
}

// Compares a printout with its golden file, line by line so that a failure
// names the first line that differs.
inline void expect_golden(const std::string& name, const std::string& bytes) {
    const std::string actual = readable_printout(bytes);
    if (std::getenv("ORVIKS_UPDATE_GOLDEN")) print_testing::write_file(golden_path(name), actual);
    ASSERT_TRUE(print_testing::fs::exists(golden_path(name))) << golden_path(name);
    const std::string expected = print_testing::read_file(golden_path(name));
    if (actual == expected) return;
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        return lines;
    };
    const std::vector<std::string> want = split(expected), got = split(actual);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<none>";
        const std::string g = i < got.size() ? got[i] : "<none>";
        if (w != g) {
            ADD_FAILURE() << name << ": line " << i + 1 << " differs\n  expected: [" << w << "]\n  printed:  ["
                          << g << "]";
            return;
        }
    }
}

// The report date of the basic fixture: Tuesday 14 March 1989.
inline constexpr CalendarDate kBasicDate{3, 14, 89};

// Two people. JONES has activities due on the report date in two locations
// (timed and untimed, with money and times to complete, two priorities) and
// reminders of every kind; SMITH has reminders only. One record has no
// frequency the report knows and is never printed.
inline std::vector<ActivityRecord> basic_activities() {
    return {
        Activity("08000001", "JONES", "OFFICE", "MEETING")
            .every_day().at("01", "00", "PM").takes("00", "45").money("000075")
            .describe("Afternoon review"),
        Activity("08000002", "JONES", "HOME", "GARDEN")
            .every_day().takes("02", "00").remind("02").describe("Water the beds"),
        Activity("08000003", "JONES", "OFFICE", "MEETING")
            .every_day().at("09", "30", "AM").takes("01", "30").money("123456")
            .describe("Staff meeting", "Bring the sales figures"),
        Activity("08000004", "JONES", "OFFICE", "PHONE")
            .every_day().priority("20").takes("00", "15").describe("Call the suppliers"),
        Activity("08000005", "JONES", "HOME", "DENTIST")
            .monthly_on("16").at("10", "00", "AM").remind("03").describe("Check-up"),
        Activity("08000006", "JONES", "HOME", "TAXES")
            .monthly_on("23").remind("10").money("050000").describe("File the return"),
        Activity("08000007", "SMITH", "CLUB", "TENNIS")
            .on_weekday(5).remind("09").money("001500").describe("Doubles"),
        Activity("08000008", "JONES", "HOME", "NEVER")
            .every_day().frequency(' ').describe("No frequency"),
        Activity("08000009", "JONES", "OFFICE", "PHONE")
            .every_day().priority("10").describe("Order paper"),
    };
}

// Selects, sorts and prints the activities for a report date, MM/DD/YY.
inline std::string print_report(const std::vector<ActivityRecord>& activities, CalendarDate date) {
    DailySelector selector(date);
    for (const ActivityRecord& activity : activities) selector.add(activity);
    PrintoutRecorder recorder;
    EXPECT_TRUE(print_selection(selector.take_sorted(), date, recorder));
    return recorder.bytes;
}

}  // namespace orviks::daily_testing
