// The totals of the daily activity report: one block per level (activity,
// location, person), the edit of a money amount and the phrase of a duration.
// Totals are held in 64-bit counters, so no sum overflows and amounts of
// $10,000.00 and more, or 100 hours and more, print in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "activity/activity_record.h"

namespace orviks {

// What one entry due on the report date adds to the totals.
struct TotalsItem {
    uint64_t money_cents = 0;
    uint64_t hours = 0;
    uint64_t minutes = 0;

    // From the record's digit fields money_required and time_to_complete.
    explicit TotalsItem(const ActivityRecord& record);
    TotalsItem(uint64_t money_cents, uint64_t hours, uint64_t minutes)
        : money_cents(money_cents), hours(hours), minutes(minutes) {}
};

// The sums of one group's entries due on the report date (reminders never
// count).
struct TotalsBlock {
    uint64_t money_cents = 0;  // sum of money_required
    uint64_t money_count = 0;  // entries whose money_required is not zero
    uint64_t hours = 0;        // sum of the hours of time_to_complete
    uint64_t minutes = 0;      // sum of its minutes
    uint64_t time_count = 0;   // entries with a time to complete

    void add(const TotalsItem& item);
    void add(const ActivityRecord& record) { add(TotalsItem(record)); }
};

// The amount in cents as the report prints it: '$', the whole dollars with a
// comma between each group of three digits and no leading zeros, the point,
// two digits of cents. 123456 gives "$1,234.56", 75 gives "$.75".
std::string money_amount_text(uint64_t cents);
// The same written at `to` (room for kLongestMoneyAmount bytes); its length.
inline constexpr size_t kLongestMoneyAmount = 32;
size_t put_money_amount(uint64_t cents, char* to);

// The duration of a block: minutes above 60 are carried into hours (exactly
// 60 stay minutes), then "HH hour" or "HH hours", " and " when both are
// there, "MM minutes"; each number in two positions with a blank for a leading
// zero (" 1 hour and  5 minutes"), numbers of three digits and more in full.
std::string duration_phrase(uint64_t hours, uint64_t minutes);

}  // namespace orviks
