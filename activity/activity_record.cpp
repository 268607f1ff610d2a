// The activity record's initial values, the packing of its week-of-year
// flags into seven bytes, a new record_key from the time of day, and the
// reading of its digit fields as numbers.
#include "activity/activity_record.h"
#include "base/text.h"

#include <algorithm>
#include <cstring>

namespace orviks {

namespace {

// Copies exactly N bytes, N being the field's own size, so no terminator is stored; `text` must
// have at least N readable bytes. With "00" and a two-byte field, the literal's closing zero byte
// is left out.
template <size_t N>
void set_text(char (&field)[N], const char* text) {
    static_assert(N > 0);
    std::memcpy(field, text, N);
}

}  // namespace

void clear_activity_record(ActivityRecord& record) {
    std::memset(record.bytes(), ' ', ActivityRecord::kSize);
    set_text(record.priority, "00");
    set_text(record.time_to_complete_hours, "00");
    set_text(record.time_to_complete_minutes, "00");
    set_text(record.reserved_marker, "M");
    set_text(record.appointment_hours, "00");
    set_text(record.appointment_minutes, "00");
    set_text(record.appointment_half, "AM");
    set_text(record.frequency, "D");
    set_text(record.day_of_month, "00");
    set_text(record.reminder_days, "00");
    set_text(record.money_required, "000000");
    // The blank fill above left 0x20 in each flag byte, which would read as a set bit (weeks 3,
    // 11, 19 and so on); packing a blank grid zeroes them.
    WeekGrid blank_grid;
    std::memset(blank_grid.weeks, ' ', sizeof blank_grid.weeks);
    pack_week_flags(blank_grid, record);
}

WeekGrid unpack_week_flags(const ActivityRecord& record) {
    WeekGrid grid;
    for (int week = 0; week < ActivityRecord::kWeeksInGrid; ++week) {
        const uint8_t byte = record.week_of_year_flags[week / 8];
        // The highest bit is the earliest week: index 10 is byte 1, shifted right by 5.
        const bool set = (byte >> (7 - week % 8)) & 1;
        grid.weeks[week] = set ? 'X' : ' ';
    }
    return grid;
}

void pack_week_flags(const WeekGrid& grid, ActivityRecord& record) {
    // The loop only ORs bits in, so old ones must be cleared first.
    std::memset(record.week_of_year_flags, 0, sizeof record.week_of_year_flags);
    for (int week = 0; week < ActivityRecord::kWeeksInGrid; ++week) {
        if (grid.weeks[week] != ' ')
            record.week_of_year_flags[week / 8] |= static_cast<uint8_t>(0x80u >> (week % 8));
    }
}

void assign_new_record_key(ActivityRecord& record, const Clock& clock) {
    const std::string time = clock.time_of_day_hhmmsshh();
    // A shorter time text leaves zeros on the right, never old key bytes. Uniqueness isn't checked
    // here; DataFile::write_new moves a taken key on.
    std::memset(record.record_key, '0', sizeof record.record_key);
    std::memcpy(record.record_key, time.data(), std::min(time.size(), sizeof record.record_key));
}

// Fields have no terminator, so `width` sets the end. A money_required of "001250" gives 1250, the
// amount in hundredths.
int digit_field_value(const char* digits, int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = digits[i];
        value = value * 10 + (is_digit(c) ? c - '0' : 0);
    }
    return value;
}

}  // namespace orviks
