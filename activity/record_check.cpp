// The check of one record of a record file, field by field, naming the first
// fault found.
#include "activity/record_check.h"

#include <cstdio>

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

const Field kDigitFields[] = {
    ORVIKS_FIELD("priority", priority),
    ORVIKS_FIELD("time_to_complete hours", time_to_complete_hours),
    ORVIKS_FIELD("time_to_complete minutes", time_to_complete_minutes),
    ORVIKS_FIELD("appointment_time hours", appointment_hours),
    ORVIKS_FIELD("appointment_time minutes", appointment_minutes),
    ORVIKS_FIELD("day_of_month", day_of_month),
    ORVIKS_FIELD("reminder_days", reminder_days),
    ORVIKS_FIELD("money_required", money_required),
};

const Field kTextFields[] = {
    ORVIKS_FIELD("activity_name", activity_name),
    ORVIKS_FIELD("assigned_to", assigned_to),
    ORVIKS_FIELD("location", location),
    ORVIKS_FIELD("description", description),
};

#undef ORVIKS_FIELD


bool is_control_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

std::string_view field_bytes(const ActivityRecord& record, const Field& field) {
    return {record.bytes() + field.offset, field.width};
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
