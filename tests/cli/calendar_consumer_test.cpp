// The calendar read back by another program: the export of the real binary
// parsed by python3-icalendar and expanded by recurring_ical_events (Debian's
// packages, run with /usr/bin/python3) gives, for every activity, exactly its
// due dates by the due rule and its appointment time of day, as rules from
// 1988 to 2087 and as date lists.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "reports/schedule.h"
#include "tests/support/calendar_fixture.h"
#include "tests/support/calendar_property.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

// Runs a shell command; its standard output, or a failure naming it.
std::string output_of(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << " ended with status " << status;
    return output;
}

std::string day_text(CalendarDate date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", full_year(date.yy), date.mm, date.dd);
    return text;
}

// The occurrences of each activity by its record_key: "YYYYMMDD" or "YYYYMMDD HHMM".
using Occurrences = std::map<std::string, std::vector<std::string>>;

// What the consumer read, keyed by the record_key at the end of each UID.
Occurrences read_back(const std::string& calendar, const std::string& first, const std::string& end) {
    const std::string lines =
        output_of("/usr/bin/python3 " + std::string(ORVIKS_FIXTURES) + "/reports/consumer/read_calendar.py " +
                  calendar + " " + first + " " + end);
    Occurrences read;
    size_t start = 0;
    for (size_t stop; (stop = lines.find('\n', start)) != std::string::npos; start = stop + 1) {
        const std::string line = lines.substr(start, stop - start);
        const size_t blank = line.find(' ');
        read[line.substr(blank - 8, 8)].push_back(line.substr(blank + 1));
    }
    for (auto& [key, dates] : read) std::sort(dates.begin(), dates.end());
    return read;
}

// The appointment time as HHMM, stated here once more: 12 and 00 are hour 0
// in the morning and hour 12 in the afternoon.
std::string time_text(const ActivityRecord& record) {
    if (!has_appointment_time(record)) return "";
    const int hours = digit_field_value(record.appointment_hours, 2) % 12 +
                      (std::string(record.appointment_half, 2) == "PM" ? 12 : 0);
    char text[8];
    std::snprintf(text, sizeof text, " %02d%02d", hours, digit_field_value(record.appointment_minutes, 2));
    return text;
}

// The due dates of each activity from `from` through `last`, by the due rule.
Occurrences due_by_the_rule(const std::vector<ActivityRecord>& records, CalendarDate from, CalendarDate last) {
    Occurrences due;
    for (const ActivityRecord& record : records) {
        for (CalendarDate date = from;; date = next_day(date)) {
            if (is_due_on(record, build_month_table(date.mm, date.yy), date.dd))
                due[std::string(record.key_text())].push_back(day_text(date) + time_text(record));
            if (date == last) break;
        }
    }
    return due;
}

// The occurrences read back are the due dates of the same activities, of
// enough of them, and of no other.
void expect_the_due_dates(const Occurrences& read, const Occurrences& due) {
    EXPECT_GT(due.size(), 20u);
    for (const auto& [key, dates] : due) {
        const auto found = read.find(key);
        ASSERT_NE(found, read.end()) << key << " is missing";
        EXPECT_TRUE(found->second == dates) << key << ": " << found->second.size() << " occurrences read, "
                                            << dates.size() << " due";
    }
    EXPECT_EQ(read.size(), due.size()) << "no other activity";
}

class CalendarConsumer : public testing::Test {
protected:
    // The small schedule and random activities of every row of the rule table.
    CalendarConsumer() {
        records = calendar_testing::small_schedule();
        std::mt19937 random(1988);
        for (int n = 0; n < 40; ++n) {
            uint8_t bytes[96];
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
            ActivityRecord record = test::calendar_case_from_bytes(bytes, sizeof bytes).record;
            const std::string key = std::to_string(1000000 + n) + "R";
            std::memcpy(record.record_key, key.data(), sizeof record.record_key);
            records.push_back(record);
        }
        SqliteStore data;
        EXPECT_TRUE(data.open("ORVIKS.DAT", OpenMode::read_write).ok());
        size_t refused = 0;
        EXPECT_TRUE(write_all(data, records, refused).ok());
    }

    void export_calendar(const std::string& options) {
        output_of("TZ=Europe/Berlin " + std::string(ORVIKS_BINARY) + " --export-ics plans.ics " + options +
                  " ORVIKS.DAT");
    }

    ScopedWorkDirectory directory;
    std::vector<ActivityRecord> records;
};

// The first six years and the last six of the rules that start in 1988: leap
// years and weeks 53 at both ends, and the last day the rules reach.
TEST_F(CalendarConsumer, ReadsTheRulesAsTheDatesOfTheDueRuleAtBothEndsOfTheWindow) {
    export_calendar("--from 01/01/88");
    Occurrences read = read_back((directory.path() / "plans.ics").string(), "19880101", "19940101");
    Occurrences due = due_by_the_rule(records, {1, 1, 88}, {12, 31, 93});
    const Occurrences read_later = read_back((directory.path() / "plans.ics").string(), "20820101", "20880101");
    const Occurrences due_later = due_by_the_rule(records, {1, 1, 82}, {12, 31, 87});
    for (const auto& [key, dates] : read_later) read[key].insert(read[key].end(), dates.begin(), dates.end());
    for (const auto& [key, dates] : due_later) due[key].insert(due[key].end(), dates.begin(), dates.end());
    expect_the_due_dates(read, due);
}

TEST_F(CalendarConsumer, ReadsTheDateListsAsTheDueDatesOfTheirDays) {
    // 800 days from Thursday 15 February 2024: two leap days' years, weeks 53.
    export_calendar("--from 02/15/24 --ics-dates 800");
    const Occurrences read = read_back((directory.path() / "plans.ics").string(), "19880101", "20880101");
    CalendarDate last{2, 15, 24};
    for (int n = 1; n < 800; ++n) last = next_day(last);
    const Occurrences due = due_by_the_rule(records, {2, 15, 24}, last);
    expect_the_due_dates(read, due);
}

}  // namespace
}  // namespace orviks
