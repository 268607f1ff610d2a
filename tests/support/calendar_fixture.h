// The small schedule of the calendar export's tests: one activity of each
// row of the rule table (D with all weeks and with some, week 5; W with all
// weeks and with weeks 1 and 53; M in every month and on 29 February), with
// and without appointment times (12 AM, 12 PM and 00 PM among them), with
// reminders, with accented code page text, text to escape and lines long
// enough to fold, and two activities that can never fall due.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"
#include "tests/support/activity_builder.h"

namespace orviks::calendar_testing {

// An activity, initial values first; each setter returns the builder.
class Activity : public testing_support::ActivityBuilder<Activity> {
public:
    Activity(std::string_view record_key, std::string_view name, std::string_view person = "",
             std::string_view location = "") {
        put(record_.record_key, record_key);
        put(record_.activity_name, name);
        put(record_.assigned_to, person);
        put(record_.location, location);
    }
    // Frequency D on the weekdays, weeks of the month and months given as flags ("X" or blank).
    Activity& daily(std::string_view weekdays, std::string_view weeks, std::string_view months) {
        record_.frequency[0] = 'D';
        put(record_.weekday_flags, weekdays);
        put(record_.week_of_month_flags, weeks);
        put(record_.month_flags, months);
        return *this;
    }
    // Frequency W on the weekdays in weeks first to last of the year.
    Activity& weekly(std::string_view weekdays, int first, int last) {
        record_.frequency[0] = 'W';
        put(record_.weekday_flags, weekdays);
        return weeks(first, last);
    }
    Activity& weeks(int first, int last) {
        for (int week = first; week <= last; ++week)
            record_.week_of_year_flags[(week - 1) / 8] |= static_cast<uint8_t>(1u << (7 - (week - 1) % 8));
        return *this;
    }
    Activity& monthly(std::string_view day, std::string_view months) {
        record_.frequency[0] = 'M';
        put(record_.day_of_month, day);
        put(record_.month_flags, months);
        return *this;
    }
};

inline constexpr const char* kEveryMonth = "XXXXXXXXXXXX";

// Code page 437 text: \x81 u-umlaut, \x82 e-acute, \x84 a-umlaut, \x94
// o-umlaut, \xA4 n-tilde, \xE1 sharp s, \x9C pound sign.
inline std::vector<ActivityRecord> small_schedule() {
    return {
        Activity("08000001", "STANDUP", "ANNA", "OFFICE")
            .daily(" XXXXX ", "XXXXX", kEveryMonth).at("09", "30", "AM").takes("00", "15")
            .describe("Daily team meeting"),
        Activity("08000002", "CAF\x90 TREFF", "J\x81RGEN", "K\x94LN")
            .daily("  X    ", "X X  ", "XXXXXX      ").remind("02").money("004250").priority("03")
            .describe("Tische, St\x81hle; Kaffee f\x81r alle \\ jeden",
                      "\x84\x94\x81\xE1\x82\xA4\x84\x94\x81\xE1\x82\xA4\x84\x94\x81\xE1\x82\xA4\x84\x94"
                      "\x81\xE1\x82\xA4\x84\x94\x81\xE1\x82\xA4\x84\x94\x81\xE1\x82\xA4\x84\x94\x81\xE1"),
        Activity("08000003", "LEAP DAY", "ANNA").daily("XXXXXXX", "    X", " X          "),
        Activity("08000004", "NIGHT RUN", "BEN", "PARK")
            .weekly("      X", 1, 53).at("12", "00", "AM").takes("02", "00").describe("Midnight on Saturdays"),
        Activity("08000005", "YEAR ENDS", "BEN")
            .weekly("X  X   ", 1, 1).weeks(53, 53).at("12", "00", "PM").remind("07").describe("Weeks 1 and 53"),
        Activity("08000006", "INVOICES", "ANNA", "OFFICE")
            .monthly("31", kEveryMonth).at("00", "45", "PM").takes("01", "00").money("000999")
            .describe("On the 31st, where a month has one", "Fees in \x9C"),
        Activity("08000007", "LEAP RENT", "BEN", "HOME").monthly("29", " X          ").money("123456").priority("07"),
        Activity("08000008", "NEVER", "ANNA").monthly("30", " X          ").describe("30 February"),
        Activity("08000009", "NO DAYS", "BEN").daily("       ", "XXXXX", kEveryMonth),
    };
}

}  // namespace orviks::calendar_testing
