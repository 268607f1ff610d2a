// The table of which field groups belong to each frequency, and the clearing
// of a group.
#include "activity/frequency_fields.h"

#include <cstring>
#include <string_view>

namespace orviks {

namespace {

// For each group and rule, the frequencies the rule takes it for.
struct GroupRules {
    FrequencyGroup group;
    // Each string is a set of frequency letters; an empty one means the rule takes the group for
    // no frequency.
    std::string_view offered, frequency_left, new_write, rewrite;
};

// Every group needs one row, since a group without one is never taken. For a weekly activity
// new_write takes the day of month, week-of-month and month flags, while rewrite takes the day of
// month alone.
constexpr GroupRules kTable[] = {
    // group                               offered  left   new    rewrite
    {FrequencyGroup::day_of_month,          "M",    "",    "DW",  "W"},
    {FrequencyGroup::weekday_flags,         "DW",   "M",   "M",   "M"},
    {FrequencyGroup::week_of_month_flags,   "D",    "WM",  "WM",  "M"},
    {FrequencyGroup::month_flags,           "DM",   "W",   "W",   ""},
    {FrequencyGroup::week_of_year_flags,    "W",    "DM",  "",    ""},
};

std::string_view frequencies_of(const GroupRules& rules, FrequencyRule rule) {
    switch (rule) {
        case FrequencyRule::offered: return rules.offered;
        case FrequencyRule::frequency_left: return rules.frequency_left;
        case FrequencyRule::new_write: return rules.new_write;
        // Leaves through the last return, so that the function has a result on every path.
        case FrequencyRule::rewrite: break;
    }
    return rules.rewrite;
}

}  // namespace

bool frequency_rule_takes(FrequencyRule rule, FrequencyGroup group, char frequency) {
    // A blank or unknown frequency ends here, so clear_groups_for leaves such a record as it is.
    if (frequency != 'D' && frequency != 'W' && frequency != 'M') return false;
    for (const GroupRules& rules : kTable)
        if (rules.group == group) return frequencies_of(rules, rule).find(frequency) != std::string_view::npos;
    return false;
}

void clear_group(ActivityRecord& record, FrequencyGroup group) {
    switch (group) {
        case FrequencyGroup::day_of_month:
            // The literal is three bytes with its terminator, so the field may be no longer; a
            // two-byte field gets the digits without a terminator.
            std::memcpy(record.day_of_month, "00", sizeof record.day_of_month);
            break;
        case FrequencyGroup::weekday_flags:
            std::memset(record.weekday_flags, ' ', sizeof record.weekday_flags);
            break;
        case FrequencyGroup::week_of_month_flags:
            std::memset(record.week_of_month_flags, ' ', sizeof record.week_of_month_flags);
            break;
        case FrequencyGroup::month_flags:
            std::memset(record.month_flags, ' ', sizeof record.month_flags);
            break;
        case FrequencyGroup::week_of_year_flags:
            // Zero bytes, not blanks: this group holds bits, and a blank (0x20) would set one in
            // every byte.
            std::memset(record.week_of_year_flags, 0, sizeof record.week_of_year_flags);
            break;
    }
}

void clear_groups_for(FrequencyRule rule, ActivityRecord& record) {
    // clear_group never touches the frequency, so each turn tests the same letter and the order of
    // the groups does not matter.
    for (const FrequencyGroup group : kFrequencyGroups)
        if (frequency_rule_takes(rule, group, record.frequency[0])) clear_group(record, group);
}

}  // namespace orviks
