// The activity record: the 178-byte record of the data file, byte for byte,
// with its primary key `record_key` (the time of day it was added, HHMMSShh)
// and three alternate keys (activity name, assignee, location). Text is
// blank padded; numbers are ASCII digits with leading zeros; flags are one
// character each, 'X' or a blank; the week-of-year flags are packed bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace orviks {

struct ActivityRecord {
    char record_key[8];                // primary key, HHMMSShh
    char activity_name[10];            // alternate key 1
    char assigned_to[10];              // alternate key 2
    char location[10];                 // alternate key 3
    char priority[2];
    char description[80];              // shown and edited as two lines of 40
    char reserved_after_description[5];
    char time_to_complete_hours[2];
    char time_to_complete_minutes[2];
    char reserved_marker[1];           // 'M' in a new record; never read
    char appointment_hours[2];         // 00-12
    char appointment_minutes[2];       // 00-59
    char appointment_half[2];          // "AM" or "PM"
    char frequency[1];                 // 'D', 'W' or 'M'
    char day_of_month[2];              // used with frequency 'M'
    char weekday_flags[7];             // Sunday to Saturday
    char week_of_month_flags[5];       // weeks 1 to 5 of the month
    char month_flags[12];              // January to December
    char reminder_days[2];
    char money_required[6];            // four whole and two decimal digits
    uint8_t week_of_year_flags[7];     // 56 bits; week n is bit 7 - (n-1)%8 of byte (n-1)/8

    static constexpr size_t kSize = 178;
    static constexpr int kWeeksInGrid = 56;
    static constexpr int kWeeksShown = 53;

    const char* bytes() const { return reinterpret_cast<const char*>(this); }
    char* bytes() { return reinterpret_cast<char*>(this); }
    std::string_view key_text() const { return {record_key, sizeof record_key}; }
};

static_assert(sizeof(ActivityRecord) == ActivityRecord::kSize, "the activity record is 178 bytes");
static_assert(offsetof(ActivityRecord, activity_name) == 8);
static_assert(offsetof(ActivityRecord, assigned_to) == 18);
static_assert(offsetof(ActivityRecord, location) == 28);
static_assert(offsetof(ActivityRecord, priority) == 38);
static_assert(offsetof(ActivityRecord, description) == 40);
static_assert(offsetof(ActivityRecord, time_to_complete_hours) == 125);
static_assert(offsetof(ActivityRecord, reserved_marker) == 129);
static_assert(offsetof(ActivityRecord, appointment_hours) == 130);
static_assert(offsetof(ActivityRecord, appointment_half) == 134);
static_assert(offsetof(ActivityRecord, frequency) == 136);
static_assert(offsetof(ActivityRecord, day_of_month) == 137);
static_assert(offsetof(ActivityRecord, weekday_flags) == 139);
static_assert(offsetof(ActivityRecord, week_of_month_flags) == 146);
static_assert(offsetof(ActivityRecord, month_flags) == 151);
static_assert(offsetof(ActivityRecord, reminder_days) == 163);
static_assert(offsetof(ActivityRecord, money_required) == 165);
static_assert(offsetof(ActivityRecord, week_of_year_flags) == 171);

// The 56-character working copy of the week-of-year flags: position n (from
// 0 here, standing for week n + 1) is 'X' for a set week and a blank otherwise.
struct WeekGrid {
    char weeks[ActivityRecord::kWeeksInGrid];
};

// Every byte a blank, then the initial values: priority "00", the hours and
// minutes "00", the marker "M", "AM", frequency "D", day of month "00",
// reminder days "00", money "000000", every week-of-year bit 0.
void clear_activity_record(ActivityRecord& record);

WeekGrid unpack_week_flags(const ActivityRecord& record);
// Any character other than a blank sets the week's bit.
void pack_week_flags(const WeekGrid& grid, ActivityRecord& record);

// Stores a new record_key, the time of day HHMMSShh from the clock.
void assign_new_record_key(ActivityRecord& record, const Clock& clock);

// A digit field read as a number; a blank counts as 0 (a day of month typed
// as "5 " is 50). Any other non-digit also counts as 0.
int digit_field_value(const char* digits, int width);

// A one-character flag is set when it holds anything but a blank.
inline bool flag_is_set(char flag) { return flag != ' '; }

}  // namespace orviks
