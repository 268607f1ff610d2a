// Which fields of an activity belong to its frequency, in one table: a row per
// group of fields that a frequency may leave unused, a column per rule that
// asks. The columns differ on purpose, and the table shows where:
//
//   group                offered   cleared when the   tidied before   tidied before
//                        (form)    frequency is left   a new write     a rewrite
//   day of month         M         -                   D W             W
//   weekday flags        D W       M                   M               M
//   week-of-month flags  D         W M                 W M             M
//   month flags          D M       W                   W               -
//   week-of-year flags   W         D M                 -               -
//
// A changed daily activity keeps its day of month; the week-of-year flags
// are never tidied, since leaving the frequency has cleared them already.
#pragma once

#include "activity/activity_record.h"

namespace orviks {

enum class FrequencyGroup { day_of_month, weekday_flags, week_of_month_flags, month_flags, week_of_year_flags };

inline constexpr FrequencyGroup kFrequencyGroups[] = {
    FrequencyGroup::day_of_month, FrequencyGroup::weekday_flags, FrequencyGroup::week_of_month_flags,
    FrequencyGroup::month_flags, FrequencyGroup::week_of_year_flags};

// The rules that ask which groups belong to a frequency.
enum class FrequencyRule {
    offered,         // the form offers the group's fields
    frequency_left,  // leaving the frequency field clears the group
    new_write,       // a new activity is tidied before it is written
    rewrite,         // a changed activity is tidied before it is rewritten
};

// Whether the rule takes the group for the frequency ('D', 'W', 'M'); never
// for any other byte.
bool frequency_rule_takes(FrequencyRule rule, FrequencyGroup group, char frequency);

// Empties a group: the day of month "00", flags blank, week-of-year bits 0.
void clear_group(ActivityRecord& record, FrequencyGroup group);

// Clears every group the rule takes for the record's own frequency.
void clear_groups_for(FrequencyRule rule, ActivityRecord& record);

inline void tidy_new_activity(ActivityRecord& record) { clear_groups_for(FrequencyRule::new_write, record); }
inline void tidy_changed_activity(ActivityRecord& record) { clear_groups_for(FrequencyRule::rewrite, record); }

}  // namespace orviks
