// The activity record: its initial bytes, the week-of-year packing, the new
// record_key from the clock and the reading of digit fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "activity/activity_record.h"

namespace orviks {
namespace {

// The length is passed because a cleared record ends in seven NUL bytes; read as a C string, the
// copy would stop at the first of them.
std::string bytes_of(const ActivityRecord& record) {
    return std::string(record.bytes(), ActivityRecord::kSize);
}

TEST(ActivityRecord, NewRecordHoldsExactlyTheInitialValues) {
    ActivityRecord record;
    // No field starts out holding '#', so a byte that clear_activity_record leaves unwritten shows
    // in the comparison.
    std::memset(record.bytes(), '#', ActivityRecord::kSize);
    clear_activity_record(record);
    const std::string expected = std::string(8, ' ') + std::string(30, ' ') + "00" +
                                 std::string(85, ' ') + "0000" + "M" + "0000" + "AM" + "D" +
                                 "00" + std::string(24, ' ') + "00" + "000000" +
                                 std::string(7, '\0');
    // The pieces add up to 178 bytes; a wrong sum stops the test before the contents are compared.
    ASSERT_EQ(expected.size(), ActivityRecord::kSize);
    EXPECT_EQ(bytes_of(record), expected);
}

TEST(ActivityRecord, Weeks1And53PackIntoTheFirstAndSeventhBytes) {
    ActivityRecord record;
    clear_activity_record(record);
    WeekGrid grid;
    std::memset(grid.weeks, ' ', sizeof grid.weeks);
    grid.weeks[0] = 'X';
    grid.weeks[52] = 'X';
    pack_week_flags(grid, record);
    // Weeks run from the top bit down: index 52 falls in byte 52 / 8 = 6, bit 7 - 52 % 8 = 3,
    // hence 0x08.
    const uint8_t expected[7] = {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    EXPECT_EQ(0, std::memcmp(record.week_of_year_flags, expected, 7));
}

TEST(ActivityRecord, AnyCharacterButABlankSetsAWeek) {
    ActivityRecord record;
    clear_activity_record(record);
    WeekGrid grid;
    std::memset(grid.weeks, ' ', sizeof grid.weeks);
    grid.weeks[8] = 'x';      // week 9: the top bit of the second byte
    grid.weeks[55] = '\0';    // week 56: the lowest bit of the seventh byte
    pack_week_flags(grid, record);
    const uint8_t expected[7] = {0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(0, std::memcmp(record.week_of_year_flags, expected, 7));
}

TEST(ActivityRecord, UnpackThenPackKeepsEveryByteValueInEveryPosition) {
    ActivityRecord record;
    clear_activity_record(record);
    for (int value = 0; value < 256; ++value) {
        // Over the 256 rounds each position takes every byte value once. The step of 37 keeps the
        // seven bytes different (0, 37, 74 up to 222 for value 0), so swapped positions are
        // noticed.
        for (int byte = 0; byte < 7; ++byte)
            record.week_of_year_flags[byte] = static_cast<uint8_t>((value + 37 * byte) % 256);
        const WeekGrid grid = unpack_week_flags(record);
        for (int week = 0; week < ActivityRecord::kWeeksInGrid; ++week) {
            const bool set = (record.week_of_year_flags[week / 8] >> (7 - week % 8)) & 1;
            ASSERT_EQ(grid.weeks[week], set ? 'X' : ' ') << "value " << value << " week " << week + 1;
        }
        ActivityRecord repacked = record;
        // The stale bits of 0x5A make sure that packing clears the bits of blank weeks as well as
        // setting the others.
        std::memset(repacked.week_of_year_flags, 0x5A, 7);
        pack_week_flags(grid, repacked);
        ASSERT_EQ(0, std::memcmp(repacked.week_of_year_flags, record.week_of_year_flags, 7))
            << "value " << value;
        // 171 is the record's 178 bytes less the seven flag bytes at its end.
        ASSERT_EQ(0, std::memcmp(repacked.bytes(), record.bytes(), 171)) << "only the flags change";
    }
}

struct FixedClock : Clock {
    std::string time;
    std::string today_yymmdd() const override { return "890101"; }
    std::string time_of_day_hhmmsshh() const override { return time; }
};

TEST(ActivityRecord, NewRecordKeyIsTheTimeOfDayAndTouchesNothingElse) {
    ActivityRecord record;
    clear_activity_record(record);
    std::memcpy(record.activity_name, "Dentist   ", 10);
    const ActivityRecord before = record;
    FixedClock clock;
    clock.time = "23595907";
    assign_new_record_key(record, clock);
    EXPECT_EQ(record.key_text(), "23595907");
    // The key fills the first eight bytes; from there on the record must equal the copy taken
    // before, the name included.
    EXPECT_EQ(0, std::memcmp(record.bytes() + 8, before.bytes() + 8, ActivityRecord::kSize - 8));
}

TEST(ActivityRecord, DigitFieldsReadBlanksAsZero) {
    struct Case {
        const char* digits;
        int expected;
    };
    // A character that is no digit counts as 0 in its place: "5 " gives 5 * 10 + 0 = 50 and "a1"
    // gives 0 * 10 + 1 = 1.
    const Case cases[] = {
        {"05", 5}, {"5 ", 50}, {"  ", 0}, {" 7", 7}, {"a1", 1}, {"999999", 999999}, {"000123", 123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digit_field_value(c.digits, static_cast<int>(std::strlen(c.digits))), c.expected)
            << '"' << c.digits << '"';
}

}  // namespace
}  // namespace orviks
