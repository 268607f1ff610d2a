// The totals blocks, the money amount edit and the duration phrase of the
// daily activity report.
#include "reports/daily_totals.h"

#include <cstdio>

namespace orviks {

namespace {

// A number in at least two positions, a leading blank in place of a zero.
std::string two_positions(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%2llu", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

TotalsItem::TotalsItem(const ActivityRecord& record)
    : TotalsItem(record.money_required, record.time_to_complete_hours, record.time_to_complete_minutes) {}

TotalsItem::TotalsItem(const char* money_required, const char* hours_to_complete, const char* minutes_to_complete)
    : money_cents(static_cast<uint64_t>(digit_field_value(money_required, sizeof ActivityRecord::money_required))),
      hours(static_cast<uint64_t>(digit_field_value(hours_to_complete, sizeof ActivityRecord::time_to_complete_hours))),
      minutes(static_cast<uint64_t>(
          digit_field_value(minutes_to_complete, sizeof ActivityRecord::time_to_complete_minutes))) {}

void TotalsBlock::add(const TotalsItem& item) {
    if (item.money_cents != 0) {
        money_cents += item.money_cents;
        ++money_count;
    }
    if (item.hours != 0 || item.minutes != 0) {
        ++time_count;
        hours += item.hours;
        minutes += item.minutes;
    }
}

std::string money_amount_text(uint64_t cents) {
    const std::string dollars = cents >= 100 ? std::to_string(cents / 100) : "";
    std::string text = "$";
    for (size_t i = 0; i < dollars.size(); ++i) {
        if (i > 0 && (dollars.size() - i) % 3 == 0) text += ',';
        text += dollars[i];
    }
    const unsigned rest = static_cast<unsigned>(cents % 100);
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    return text;
}

std::string duration_phrase(uint64_t hours, uint64_t minutes) {
    if (minutes > 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    std::string phrase;
    if (hours != 0) phrase += two_positions(hours) + (hours == 1 ? " hour" : " hours");
    if (hours != 0 && minutes != 0) phrase += " and ";
    if (minutes != 0) phrase += two_positions(minutes) + " minutes";
    return phrase;
}

}  // namespace orviks
