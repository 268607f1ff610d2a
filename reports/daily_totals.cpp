// The totals blocks, the money amount edit and the duration phrase of the
// daily activity report.
#include "reports/daily_totals.h"

#include <cstdio>

namespace orviks {

namespace {

// A number in at least two positions, a leading blank in place of a zero.
std::string two_positions(uint64_t value) {
    // Room for the 20 digits of the largest 64-bit number and the terminating zero.
    char text[24];
    std::snprintf(text, sizeof text, "%2llu", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

TotalsItem::TotalsItem(const ActivityRecord& record)
    : money_cents(static_cast<uint64_t>(digit_field_value(record.money_required, sizeof record.money_required))),
      hours(static_cast<uint64_t>(
          digit_field_value(record.time_to_complete_hours, sizeof record.time_to_complete_hours))),
      minutes(static_cast<uint64_t>(
          digit_field_value(record.time_to_complete_minutes, sizeof record.time_to_complete_minutes))) {}

void TotalsBlock::add(const TotalsItem& item) {
    // Zero amounts leave money_count alone, so it can be lower than the number of items added.
    if (item.money_cents != 0) {
        money_cents += item.money_cents;
        ++money_count;
    }
    // Either part is enough: 0 hours 30 minutes counts once. Minutes are summed uncarried;
    // duration_phrase carries them.
    if (item.hours != 0 || item.minutes != 0) {
        ++time_count;
        hours += item.hours;
        minutes += item.minutes;
    }
}

// Writes no terminating zero. The largest 64-bit amount takes 27 bytes: 18 digits, 5 commas, '$',
// the point and two cents.
size_t put_money_amount(uint64_t cents, char* to) {
    // The dollars' digits, the last first.
    char digits[24];
    size_t count = 0;
    for (uint64_t dollars = cents / 100; dollars > 0; dollars /= 10)
        digits[count++] = static_cast<char>('0' + dollars % 10);
    size_t length = 0;
    to[length++] = '$';
    for (size_t i = count; i-- > 0;) {
        to[length++] = digits[i];
        // Here i digits are still to come: 1234 dollars gets its comma after the 1, at i = 3.
        if (i > 0 && i % 3 == 0) to[length++] = ',';
    }
    const unsigned rest = static_cast<unsigned>(cents % 100);
    to[length++] = '.';
    to[length++] = static_cast<char>('0' + rest / 10);
    to[length++] = static_cast<char>('0' + rest % 10);
    return length;
}

std::string money_amount_text(uint64_t cents) {
    char text[kLongestMoneyAmount];
    return std::string(text, put_money_amount(cents, text));
}

std::string duration_phrase(uint64_t hours, uint64_t minutes) {
    // 125 minutes add 2 hours and leave 5; 120 leave 0, so the minutes part drops out. With both
    // values zero the phrase is empty.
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
