// The check of one record of a record file, field by field, naming the first
// fault found.
#include "activity/record_check.h"

#include <bit>
#include <cstdio>

#include "base/byte_words.h"
#include "base/text.h"

namespace orviks {

namespace {

struct Field {
    const char* name;
    size_t offset;
    size_t width;
};

#define ORVIKS_FIELD(label, member) \
    Field { label, offsetof(ActivityRecord, member), sizeof ActivityRecord::member }

constexpr Field kDigitFields[] = {
    ORVIKS_FIELD("priority", priority),
    ORVIKS_FIELD("time_to_complete hours", time_to_complete_hours),
    ORVIKS_FIELD("time_to_complete minutes", time_to_complete_minutes),
    ORVIKS_FIELD("appointment_time hours", appointment_hours),
    ORVIKS_FIELD("appointment_time minutes", appointment_minutes),
    ORVIKS_FIELD("day_of_month", day_of_month),
    ORVIKS_FIELD("reminder_days", reminder_days),
    ORVIKS_FIELD("money_required", money_required),
};

constexpr Field kTextFields[] = {
    ORVIKS_FIELD("activity_name", activity_name),
    ORVIKS_FIELD("assigned_to", assigned_to),
    ORVIKS_FIELD("location", location),
    ORVIKS_FIELD("description", description),
};

#undef ORVIKS_FIELD

std::string_view field_bytes(const ActivityRecord& record, const Field& field) {
    return {record.bytes() + field.offset, field.width};
}

// The fast test below reads a field of fewer than eight bytes as the word
// that begins with it, so that word must lie inside the record.
constexpr bool has_a_word_from_each_start() {
    for (const Field& field : kDigitFields)
        if (field.offset + 8 > ActivityRecord::kSize) return false;
    for (const Field& field : kTextFields)
        if (field.offset + 8 > ActivityRecord::kSize) return false;
    return true;
}
static_assert(has_a_word_from_each_start());

// A text field is read in whole words only, whose control bytes are found
// by a test that tells whether there are any, not where.
constexpr bool text_fields_are_words_wide() {
    for (const Field& field : kTextFields)
        if (field.width < 8) return false;
    return true;
}
static_assert(text_fields_are_words_wide());

// The mask of a word's first `count` bytes (1 to 8) as they lie in memory.
constexpr uint64_t first_bytes(size_t count) {
    const uint64_t all = ~uint64_t{0};
    if (count >= 8) return all;
    return std::endian::native == std::endian::little ? all >> (8 * (8 - count)) : all << (8 * (8 - count));
}

// ORs `test` of every word of the field: the words from its start, the last
// one ending where the field ends (overlapping the one before it), or the
// first `width` bytes of one word for a shorter field.
template <typename Test>
uint64_t over_field(const ActivityRecord& record, const Field& field, Test test) {
    const char* bytes = record.bytes() + field.offset;
    if (field.width < 8) return test(byte_words::load(bytes)) & first_bytes(field.width);
    uint64_t found = 0;
    for (size_t at = 0; at + 8 < field.width; at += 8) found |= test(byte_words::load(bytes + at));
    return found | test(byte_words::load(bytes + field.width - 8));
}

// Whether the record passes every test of check_record, eight bytes at a
// time; a record that fails is gone through again byte by byte to name its
// fault. An import or an export checks every one of millions of records.
bool passes_every_test(const ActivityRecord& record) {
    const char frequency = record.frequency[0];
    uint64_t faults = frequency == 'D' || frequency == 'W' || frequency == 'M' ? 0 : 1;
    faults |= byte_words::at_least(byte_words::load(record.record_key) ^ byte_words::repeated('0'), 10);
    // Unrolled, each field's offset and width become constants.
#pragma GCC unroll 16
    for (const Field& field : kDigitFields) faults |= over_field(record, field, byte_words::neither_digit_nor_blank);
#pragma GCC unroll 16
    for (const Field& field : kTextFields)
        faults |= over_field(record, field, [](uint64_t word) -> uint64_t { return byte_words::has_control_byte(word); });
    return faults == 0;
}

}  // namespace

std::string printable_key(std::string_view key) {
    std::string shown;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::string record_label(size_t number, const ActivityRecord& record) {
    return "record " + std::to_string(number) + ", key \"" + printable_key(record.key_text()) + "\"";
}

std::string check_record(const ActivityRecord& record, size_t number) {
    if (passes_every_test(record)) return {};
    for (const char c : record.key_text())
        if (!is_digit(c)) return record_label(number, record) + ": the record_key is not eight digits";
    for (const Field& field : kDigitFields) {
        const std::string_view digits = field_bytes(record, field);
        for (const char c : digits)
            if (!is_digit(c) && c != ' ')
                return record_label(number, record) + ": " + field.name + " holds \"" +
                       printable_key(digits) + "\", not digits and blanks";
    }
    const char frequency = record.frequency[0];
    if (frequency != 'D' && frequency != 'W' && frequency != 'M')
        return record_label(number, record) + ": the frequency is \"" +
               printable_key({&frequency, 1}) + "\", not D, W or M";
    for (const Field& field : kTextFields) {
        const std::string_view text = field_bytes(record, field);
        for (size_t i = 0; i < text.size(); ++i)
            if (is_control_byte(text[i]))
                return record_label(number, record) + ": " + field.name + " holds the control byte " +
                       printable_key(text.substr(i, 1)) + " at position " + std::to_string(i + 1);
    }
    return {};
}

}  // namespace orviks
