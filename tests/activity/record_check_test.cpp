// The record check's verdict: every byte value at every place of a record,
// in records whose other bytes are near the bounds of what the check takes,
// against the plain rule of each field (the check reads eight bytes at a
// time, so a neighbour must never hide or cause a fault).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "activity/activity_record.h"
#include "activity/record_check.h"

namespace orviks {
namespace {

enum class Rule { any, digit, digit_or_blank, frequency, text };

#define ORVIKS_PLACES(member, rule) \
    { offsetof(ActivityRecord, member), sizeof ActivityRecord::member, Rule::rule }

struct Places {
    size_t offset;
    size_t width;
    Rule rule;
};

const Places kRules[] = {
    ORVIKS_PLACES(record_key, digit),
    ORVIKS_PLACES(activity_name, text),
    ORVIKS_PLACES(assigned_to, text),
    ORVIKS_PLACES(location, text),
    ORVIKS_PLACES(priority, digit_or_blank),
    ORVIKS_PLACES(description, text),
    ORVIKS_PLACES(time_to_complete_hours, digit_or_blank),
    ORVIKS_PLACES(time_to_complete_minutes, digit_or_blank),
    ORVIKS_PLACES(appointment_hours, digit_or_blank),
    ORVIKS_PLACES(appointment_minutes, digit_or_blank),
    ORVIKS_PLACES(frequency, frequency),
    ORVIKS_PLACES(day_of_month, digit_or_blank),
    ORVIKS_PLACES(reminder_days, digit_or_blank),
    ORVIKS_PLACES(money_required, digit_or_blank),
};

#undef ORVIKS_PLACES

Rule rule_at(size_t place) {
    for (const Places& places : kRules)
        if (place >= places.offset && place < places.offset + places.width) return places.rule;
    return Rule::any;
}

bool allowed(Rule rule, unsigned char byte) {
    const bool digit = byte >= '0' && byte <= '9';
    switch (rule) {
        case Rule::any: return true;
        case Rule::digit: return digit;
        case Rule::digit_or_blank: return digit || byte == ' ';
        case Rule::frequency: return byte == 'D' || byte == 'W' || byte == 'M';
        case Rule::text: return byte >= 32 && byte != 127;
    }
    return false;
}

// A record the check takes, each field filled with `text`, `digit` or
// `other` as its rule allows.
ActivityRecord filled_record(char text, char digit, char other) {
    ActivityRecord record;
    for (size_t place = 0; place < ActivityRecord::kSize; ++place) {
        const Rule rule = rule_at(place);
        char& byte = record.bytes()[place];
        switch (rule) {
            case Rule::any: byte = other; break;
            case Rule::digit: byte = static_cast<char>('0' + place % 10); break;
            case Rule::digit_or_blank: byte = digit; break;
            case Rule::frequency: byte = 'W'; break;
            case Rule::text: byte = text; break;
        }
    }
    return record;
}

TEST(RecordCheck, EveryByteAtEveryPlaceIsTakenExactlyWhenItsFieldAllowsIt) {
    struct Fill {
        char text, digit, other;
    };
    const std::vector<Fill> fills = {
        {' ', '0', '\0'}, {'~', ' ', '\x7f'}, {'\xff', '9', ' '}, {'\x80', '5', '\x1f'}, {'!', ' ', '\xff'}};
    for (const Fill& fill : fills) {
        const ActivityRecord base = filled_record(fill.text, fill.digit, fill.other);
        ASSERT_EQ(check_record(base, 1), "");
        for (size_t place = 0; place < ActivityRecord::kSize; ++place) {
            for (int value = 0; value < 256; ++value) {
                ActivityRecord record = base;
                record.bytes()[place] = static_cast<char>(value);
                const bool taken = check_record(record, 1).empty();
                if (taken != allowed(rule_at(place), static_cast<unsigned char>(value)))
                    ADD_FAILURE() << "byte " << value << " at place " << place << " with fill " << int(fill.text)
                                  << (taken ? " taken" : " refused");
            }
        }
    }
}

}  // namespace
}  // namespace orviks
