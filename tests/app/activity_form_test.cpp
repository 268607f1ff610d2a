// The activity form on an in-memory screen with a scripted keyboard: the
// labels and initial values, the input order and skipping by frequency, the
// fixed backward targets, the checks and their messages, the clearing of
// flags when the frequency is left, and how single fields are edited, stored
// and shown again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/activity_form.h"
#include "app/maintenance.h"
#include "app/mode_line.h"
#include "screen/keys.h"
#include "tests/support/app_fixture.h"

namespace orviks {
namespace {

using testing_support::AppFixture;
using testing_support::ends_within;
using testing_support::field_text;

// The checks below tell these apart: the message for a blank field is shown in 0x78, the messages
// for a wrong value in 0x70. The two differ only in bit 0x08.
constexpr uint8_t kReverseBold = 0x78;
constexpr uint8_t kReverse = 0x70;
constexpr uint8_t kBold = 0x0F;

// Where each of the 40 fields is edited (row, column of its input area).
const std::map<std::pair<int, int>, int>& field_by_position() {
    // Built at the first call and shared by all later ones. A position is the first column of an
    // input area, so a cursor further inside a field is not found. The sixteen entries listed and
    // the 24 flags added below make up the 40 fields.
    static const std::map<std::pair<int, int>, int> map = [] {
        std::map<std::pair<int, int>, int> m = {
            {{5, 15}, 1},  {{5, 42}, 2},  {{5, 66}, 3},  {{7, 18}, 4},  {{8, 18}, 5},
            {{8, 71}, 6},  {{10, 16}, 7}, {{10, 37}, 8}, {{17, 18}, 33}, {{19, 25}, 34},
            {{19, 35}, 35}, {{19, 66}, 36}, {{19, 69}, 37}, {{19, 72}, 38}, {{21, 31}, 39},
            {{21, 58}, 40},
        };
        // Flags stand two columns apart. Saturday, with i = 6, is at column 21 and is field 15;
        // week 5 is at column 41 as field 20; December is at column 76 as field 32.
        for (int i = 0; i < 7; ++i) m[{13, 9 + 2 * i}] = 9 + i;    // Sunday to Saturday
        for (int i = 0; i < 5; ++i) m[{13, 33 + 2 * i}] = 16 + i;  // weeks 1 to 5
        for (int i = 0; i < 12; ++i) m[{13, 54 + 2 * i}] = 21 + i; // January to December
        return m;
    }();
    return map;
}

// Both ends are included, and a last below the first gives an empty list.
std::vector<int> range(int first, int last) {
    std::vector<int> fields;
    for (int n = first; n <= last; ++n) fields.push_back(n);
    return fields;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The fields offered, in order, for each frequency.
std::vector<int> input_order(char frequency) {
    // Daily leaves out the day of the month (8) and the grid of weeks (33), which makes 38 fields.
    // Weekly leaves out 8 and everything from 16 to 32, which makes 22. Monthly leaves out 9 to 20
    // and 33, which makes 27. Any other character is treated as monthly here.
    switch (frequency) {
        case 'D': return joined({range(1, 7), range(9, 32), range(34, 40)});
        case 'W': return joined({range(1, 7), range(9, 15), {33}, range(34, 40)});
        default: return joined({range(1, 7), {8}, range(21, 32), range(34, 40)});
    }
}

// Places a text into a row image of columns 1 to 80.
void place(std::string& row, int column, const std::string& text) {
    // Column 1 is index 0. The text takes the place of as many characters as it has, so the row
    // keeps its length as long as the text ends within it.
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
}

class FormTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clear_activity_record(app.record);
        // These four fields refuse to be left blank with Enter, so they are filled to let a script
        // of plain Enters pass through them. A test that needs them blank clears the record again.
        put(app.record.activity_name, "Walk");
        put(app.record.assigned_to, "Anna");
        put(app.record.location, "Park");
        put(app.record.description, "Around the lake");
    }

    // Copies the characters without a terminator and without looking at the width of the field, so
    // the value must fit: 10 characters for the names and the location, 40 for the description.
    // What lies behind a shorter value stays as clearing the record left it.
    static void put(char* field, const std::string& value) { std::memcpy(field, value.data(), value.size()); }

    // What Add mode does before it edits: form, values, mode line.
    void show_form() {
        app.form_mode = FormMode::add;
        draw_activity_form(app);
        show_activity_fields(app);
        show_mode_line(app);
    }
    int run_edit() {
        // The form is drawn anew from the record before each edit, so whatever a test puts into
        // the record beforehand is on the screen when the first key is read. The result is the key
        // that ended the edit.
        show_form();
        return edit_activity_fields(app);
    }
    // Runs the edit until the script is used up: the screen then stands as
    // it was when the next key was asked for.
    void run_edit_until_keys_run_out() { EXPECT_THROW(run_edit(), KeyScriptExhausted); }

    int field_under_cursor() const {
        // Looks for an exact match, so it gives 0, which is no field's number, when the cursor is
        // not at the start of an input area.
        auto found = field_by_position().find({cursor_row(), cursor_column()});
        return found == field_by_position().end() ? 0 : found->second;
    }
    // Enter in every field offered before the wanted one, from field 1.
    void enter_up_to(char frequency, int field) {
        // The frequency goes into the record first, because the form picks the fields it offers by
        // it. For 'W' and field 33 the script then gets 14 Enters, for fields 1 to 7 and 9 to 15.
        app.record.frequency[0] = frequency;
        for (int n : input_order(frequency)) {
            if (n == field) return;
            console.key(keys::kEnter);
        }
        // Reached only when the wanted field is missing from the order, so that a wrong pair of
        // frequency and field fails here by name and not later through a puzzling cursor position.
        FAIL() << "field " << field << " is not offered for " << frequency;
    }
    std::string row24() const { return text(24, 2, 78); }
    std::string mode_line_text() const {
        // Index 0 is screen column 2, as in row24, so the keys at index 23 begin in column 25. The
        // blanks between and after the parts are compared too.
        std::string row(78, ' ');
        row.replace(0, 10, " Add Mode ");
        row.replace(23, 39, "F10-Enter  F9-Enter with keep  Esc-Exit");
        return row;
    }
};

TEST_F(FormTest, NewRecordShowsHeadingLabelsAndInitialValues) {
    // Removes the values that SetUp put in, so that only the initial ones are shown.
    clear_activity_record(app.record);
    show_form();

    std::string row2 = text(2, 19, 35);
    EXPECT_EQ(row2, "   A c t i v i t y    D e t a i l s");
    EXPECT_EQ(attribute(2, 22), kBold);

    // Builds the expected row from its parts and cuts it to columns 2 to 79. Everything not named
    // must be blank, so a stray character anywhere between the labels fails the comparison.
    auto row_of = [](std::initializer_list<std::pair<int, std::string>> parts) {
        std::string row(80, ' ');
        for (const auto& [column, part] : parts) place(row, column, part);
        return row.substr(1, 78);
    };
    EXPECT_EQ(text(5, 2, 78), row_of({{6, "Activity-"}, {30, "Assigned To-"}, {57, "Location-"}}));
    EXPECT_EQ(text(7, 2, 78), row_of({{6, "Description-"}}));
    EXPECT_EQ(text(8, 2, 78), row_of({{62, "Priority-"}, {71, "00"}}));
    EXPECT_EQ(text(10, 2, 78), row_of({{6, "Frequency-"}, {16, "D"}, {20, "Day of Week   "}}));
    EXPECT_EQ(text(12, 2, 78),
              row_of({{9, "s m t w t f s"}, {33, "1 2 3 4 5"}, {54, "j f m a m j j a s o n d"}}));
    EXPECT_EQ(text(13, 2, 78), row_of({{4, "Days-"}, {27, "Weeks-"}, {47, "Months-"}}));
    // The tens stand above the zeros of the row below: week 10 is in column 27, and in general
    // week n is in column 17 + n, up to week 53 in column 70.
    EXPECT_EQ(text(15, 2, 78), row_of({{18, "         1         2         3         4         5   "}}));
    EXPECT_EQ(text(16, 2, 78), row_of({{18, "12345678901234567890123456789012345678901234567890123"}}));
    EXPECT_EQ(text(17, 2, 78), row_of({{4, "Weeks of year-"}}));
    EXPECT_EQ(text(19, 2, 78),
              row_of({{8, "Time to Complete-"}, {25, "00"}, {28, "Hours"}, {35, "00"}, {38, "Minutes"},
                      {49, "Appointment Time-"}, {66, "00"}, {68, ":"}, {69, "00"}, {72, "AM"}}));
    EXPECT_EQ(text(21, 2, 78),
              row_of({{17, "Reminder Days-"}, {31, "00"}, {43, "Money Required-"}, {58, "    .00"}}));
    // Column 61 lies in the money value, columns 58 to 64, at a leading zero that is shown as a
    // blank: the attribute covers the blanked places as well.
    EXPECT_EQ(attribute(21, 61), kBold);  // the values are bold
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 79);
    EXPECT_EQ(row24(), mode_line_text());
    EXPECT_EQ(attribute(24, 2), kReverseBold);
}

class InputOrderTest : public FormTest, public ::testing::WithParamInterface<char> {};

// Enter in every field visits the fields offered for the frequency, once
// round and back to field 1.
TEST_P(InputOrderTest, EnterVisitsTheFieldsOfTheFrequency) {
    char frequency = GetParam();
    app.record.frequency[0] = frequency;
    std::vector<int> expected = input_order(frequency);
    // One Enter for each field offered leads back to field 1, where the Esc is read. That is why a
    // 1 is added to the expected list: for 'W', 22 Enters and the Esc give 23 entries.
    for (size_t i = 0; i < expected.size(); ++i) console.key(keys::kEnter);
    console.key(keys::kEsc);
    expected.push_back(1);

    std::vector<int> visited;
    // Called at each key read, before the form acts on the key, so it notes the field that the key
    // is meant for.
    console.on_key_read = [&](int) { visited.push_back(field_under_cursor()); };
    EXPECT_EQ(run_edit(), keys::kEsc);
    EXPECT_EQ(visited, expected);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, InputOrderTest, ::testing::Values('D', 'W', 'M'));

struct BackwardCase {
    char frequency;
    int from;
    int to;
};

class BackwardTargetTest : public FormTest, public ::testing::WithParamInterface<BackwardCase> {};

TEST_P(BackwardTargetTest, UpArrowGoesToItsTarget) {
    const BackwardCase& c = GetParam();
    enter_up_to(c.frequency, c.from);
    // The key is given in the field reached by the Enters. The script ends there, so the cursor is
    // left standing in the target.
    console.extended(keys::kUp);
    run_edit_until_keys_run_out();
    EXPECT_EQ(field_under_cursor(), c.to);
}

// Going back is not always the reverse of going forward: from 34 the target is January (21) for
// daily and monthly, not December (32) just before it. The field before January depends on the
// frequency, 20 for daily and 8 for monthly, and field 1 wraps round to 40.
INSTANTIATE_TEST_SUITE_P(
    Targets, BackwardTargetTest,
    ::testing::Values(BackwardCase{'D', 9, 7}, BackwardCase{'W', 9, 7}, BackwardCase{'D', 21, 20},
                      BackwardCase{'M', 21, 8}, BackwardCase{'W', 33, 15}, BackwardCase{'D', 34, 21},
                      BackwardCase{'M', 34, 21}, BackwardCase{'W', 34, 33}, BackwardCase{'D', 1, 40},
                      BackwardCase{'M', 8, 7}, BackwardCase{'D', 16, 15}, BackwardCase{'W', 40, 39}),
    [](const auto& info) {
        const BackwardCase& c = info.param;
        return std::string(1, c.frequency) + "From" + std::to_string(c.from) + "To" + std::to_string(c.to);
    });

TEST_F(FormTest, ShiftTabGoesBackLikeUpArrow) {
    enter_up_to('W', 34);
    console.extended(keys::kShiftTab);
    run_edit_until_keys_run_out();
    EXPECT_EQ(field_under_cursor(), 33);
}

TEST_F(FormTest, UpFromFieldOneAndF10EndsWithoutVisitingTheOtherFields) {
    clear_activity_record(app.record);
    console.type("Walk").extended(keys::kUp).extended(keys::kF10);
    int field_of_last_function_key = 0;
    // An extended key is read as 0 and then its scan code. Each 0 overwrites the last one noted,
    // so what remains is the field in which F10 was pressed.
    console.on_key_read = [&](int key) {
        if (key == 0) field_of_last_function_key = field_under_cursor();
    };
    EXPECT_EQ(run_edit(), keys::kF10);
    EXPECT_EQ(field_of_last_function_key, 40);
    EXPECT_EQ(field_text(app.record.activity_name, 10), "Walk      ");
    // F10 ends the edit although these fields are blank: fields that were passed over are not
    // checked on the way out.
    EXPECT_EQ(field_text(app.record.assigned_to, 10), std::string(10, ' '));
    EXPECT_EQ(field_text(app.record.location, 10), std::string(10, ' '));
    EXPECT_EQ(field_text(app.record.description, 40), std::string(40, ' '));
}

TEST_F(FormTest, EnterInTheLastFieldGoesToTheFirst) {
    enter_up_to('D', 40);
    console.key(keys::kEnter);
    run_edit_until_keys_run_out();
    EXPECT_EQ(field_under_cursor(), 1);
}

struct CheckCase {
    const char* name;
    char frequency;
    int field;
    std::string blanked;  // what blanks the field first (text fields); empty for none
    std::string typed;
    std::string message;
    uint8_t message_attribute;
};

class FailedCheckTest : public FormTest, public ::testing::WithParamInterface<CheckCase> {};

// The message is on row 24 and the same field is entered again; a good value
// then puts the mode line back and moves on.
TEST_P(FailedCheckTest, ShowsItsMessageAndKeepsTheField) {
    const CheckCase& c = GetParam();
    enter_up_to(c.frequency, c.field);
    // The blanks overtype the value that SetUp put in, over the whole width of the field. For the
    // other fields this part is empty and the wrong value is typed straight away.
    console.type(c.blanked).type(c.typed).key(keys::kEnter);
    // Keys are only queued up to here and the edit has not begun, so the one bell more counted
    // below belongs to the failed check.
    int bells_before = console.bells();
    run_edit_until_keys_run_out();

    // Padded to the full 78 columns, so that nothing of the mode line may be left behind the
    // message.
    std::string expected(78, ' ');
    expected.replace(0, c.message.size(), c.message);
    EXPECT_EQ(row24(), expected);
    EXPECT_EQ(attribute(24, 2), c.message_attribute);
    EXPECT_EQ(console.bells(), bells_before + 1);
    EXPECT_EQ(field_under_cursor(), c.field);
}

const std::string kTenBlanks(10, ' ');
const std::string kFortyBlanks(40, ' ');

// The wrong numbers are the first ones past their limits, 13 for hours and 60 for minutes. Enter
// is added by the test itself, so an empty typed value means Enter alone after the blanks.
INSTANTIATE_TEST_SUITE_P(
    Checks, FailedCheckTest,
    ::testing::Values(
        CheckCase{"ActivityName", 'D', 1, kTenBlanks, "", " Error!  Field cannot be blank ", kReverseBold},
        CheckCase{"AssignedTo", 'D', 2, kTenBlanks, "", " Error!  Field cannot be blank ", kReverseBold},
        CheckCase{"Location", 'D', 3, kTenBlanks, "", " Error!  Field cannot be blank ", kReverseBold},
        CheckCase{"Description", 'D', 4, kFortyBlanks, "", " Error!  Field cannot be blank ", kReverseBold},
        CheckCase{"Frequency", 'D', 7, "", "x", " Error!  Must be 'D' or 'W' or 'M'", kReverse},
        CheckCase{"AppointmentHours", 'D', 36, "", "13", " Error!  Must be 12 or less ", kReverse},
        CheckCase{"AppointmentMinutes", 'D', 37, "", "60", " Error!  Must be 59 or less ", kReverse},
        CheckCase{"AmPm", 'D', 38, "", "x", " Error!  Must be 'am' or 'pm'", kReverse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, F10AndF9WithABlankNameStayInTheField) {
    for (int key : {keys::kF10, keys::kF9}) {
        // The record is cleared in each round, so that both keys meet the same blank name.
        clear_activity_record(app.record);
        console.extended(key);
        run_edit_until_keys_run_out();
        EXPECT_EQ(text(24, 2, 31), " Error!  Field cannot be blank ");
        EXPECT_EQ(field_under_cursor(), 1);
    }
}

TEST_F(FormTest, AFrequencyThatIsNoneOfDWMOpensOnTheFrequencyUntilItIsMended) {
    app.record.frequency[0] = 'Q';  // an imported record can hold any byte
    console.key(keys::kEnter).extended(keys::kUp);  // neither leaves the field
    console.type("w").key(keys::kEnter).key(keys::kEsc);
    // An edit that never ended would hang the whole test program, so it is first tried under a
    // time limit. The ASSERT stops the test there, before the run without a limit that follows.
    ASSERT_TRUE(ends_within(std::chrono::seconds(10), [this] { run_edit(); })) << "the edit never ends";

    std::vector<int> visited;
    std::vector<std::string> messages;
    console.on_key_read = [&](int) {
        visited.push_back(field_under_cursor());
        messages.push_back(text(24, 2, 34));
    };
    EXPECT_EQ(run_edit(), keys::kEsc);
    // Enter, Up (read as 0 and its scan code), 'w' and Enter in the frequency;
    // Esc in Sunday, the first field after it for W.
    EXPECT_EQ(visited, (std::vector<int>{7, 7, 7, 7, 7, 9}));
    // The message is noted when a key is read, so it shows the result of the key before. Entry 1
    // belongs to the Up and shows the check failed by Enter; entry 3 belongs to the 'w' and shows
    // the one failed by Up.
    EXPECT_EQ(messages.at(1), " Error!  Must be 'D' or 'W' or 'M'");
    EXPECT_EQ(messages.at(3), " Error!  Must be 'D' or 'W' or 'M'");
    EXPECT_EQ(app.record.frequency[0], 'W');
}

TEST_F(FormTest, AGoodValueAfterAFailedCheckPutsTheModeLineBack) {
    clear_activity_record(app.record);
    // The first Enter fails on the blank name and puts the message up; the name and the second
    // Enter then pass the check.
    console.key(keys::kEnter).type("Walk").key(keys::kEnter);
    run_edit_until_keys_run_out();
    EXPECT_EQ(row24(), mode_line_text());
    EXPECT_EQ(field_under_cursor(), 2);
}

TEST_F(FormTest, EscLeavesABlankFieldWithoutACheck) {
    clear_activity_record(app.record);
    console.key(keys::kEsc);
    EXPECT_EQ(run_edit(), keys::kEsc);
    EXPECT_EQ(row24(), mode_line_text());
    // A failed check rings the bell, so no bell at all means that Esc left before any check was
    // made.
    EXPECT_EQ(console.bells(), 0);
}

TEST_F(FormTest, EscKeepsTheValueTypedIntoTheField) {
    enter_up_to('D', 36);
    // 13 is over the limit of 12 and would be refused with Enter. Esc stores it unchecked, so the
    // record can hold such a value after an edit given up.
    console.type("13").key(keys::kEsc);
    EXPECT_EQ(run_edit(), keys::kEsc);
    EXPECT_EQ(field_text(app.record.appointment_hours, 2), "13");
    EXPECT_EQ(row24(), mode_line_text());
}

struct AcceptedCase {
    const char* name;
    int field;
    std::string typed;
    std::string stored;  // in the record
    int row, column;
    std::string shown;
};

class AcceptedValueTest : public FormTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedValueTest, IsStoredAndShownAndMovesOn) {
    const AcceptedCase& c = GetParam();
    enter_up_to('D', c.field);
    console.type(c.typed).key(keys::kEnter);
    run_edit_until_keys_run_out();

    // Stays null for a field without a branch in the switch, so a new case added for such a field
    // stops at the ASSERT and does not read through a null pointer.
    const char* stored = nullptr;
    switch (c.field) {
        case 7: stored = app.record.frequency; break;
        case 36: stored = app.record.appointment_hours; break;
        case 37: stored = app.record.appointment_minutes; break;
        case 38: stored = app.record.appointment_half; break;
        case 6: stored = app.record.priority; break;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(field_text(stored, c.stored.size()), c.stored);
    EXPECT_EQ(text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(row24(), mode_line_text());
    EXPECT_NE(field_under_cursor(), c.field);
}

// The hours are tried at both ends of what is allowed, 00 and 12, the minutes at their upper end.
// For field 38 one letter in either case is enough: the M is filled in and the cursor moves on
// after Enter.
INSTANTIATE_TEST_SUITE_P(
    Values, AcceptedValueTest,
    ::testing::Values(AcceptedCase{"LowerCaseFrequency", 7, "d", "D", 10, 16, "D"},
                      AcceptedCase{"Hours12", 36, "12", "12", 19, 66, "12"},
                      AcceptedCase{"Hours00", 36, "00", "00", 19, 66, "00"},
                      AcceptedCase{"Minutes59", 37, "59", "59", 19, 69, "59"},
                      AcceptedCase{"LowerA", 38, "a", "AM", 19, 72, "AM"},
                      AcceptedCase{"CapitalA", 38, "A", "AM", 19, 72, "AM"},
                      AcceptedCase{"LowerP", 38, "p", "PM", 19, 72, "PM"},
                      AcceptedCase{"CapitalP", 38, "P", "PM", 19, 72, "PM"},
                      // A numeric field: 5 and a space give 05.
                      AcceptedCase{"PriorityFiveSpace", 6, "5 ", "05", 8, 71, "05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, DayOfMonthIsEditedAsText) {
    enter_up_to('M', 8);
    // The same keys give 05 in the numeric priority field. Here the record keeps "5 " as typed,
    // while the screen shows a zero in the place of the blank, so record and screen differ.
    console.type("5 ").key(keys::kEnter);
    run_edit_until_keys_run_out();
    EXPECT_EQ(field_text(app.record.day_of_month, 2), "5 ");
    EXPECT_EQ(text(10, 37, 18), "50" + std::string(16, ' '));
    EXPECT_EQ(field_under_cursor(), 21);  // straight to January
}

// The four flags say which groups outlast leaving the frequency field; a group not kept must be
// blank in the record and on the screen.
struct FrequencyChangeCase {
    const char* name;
    char from;
    std::string typed;  // empty: Enter leaves the frequency as it is
    char frequency;
    std::string label;
    std::string day_of_month_area;  // row 10, columns 37 to 54
    bool weekdays_kept, weeks_of_month_kept, months_kept, grid_kept;
};

class FrequencyChangeTest : public FormTest, public ::testing::WithParamInterface<FrequencyChangeCase> {};

// Every flag set and day 15 stored; the frequency is left with Enter.
TEST_P(FrequencyChangeTest, ClearsTheFlagsOfTheOtherKinds) {
    const FrequencyChangeCase& c = GetParam();
    std::memset(app.record.weekday_flags, 'X', 7);
    std::memset(app.record.week_of_month_flags, 'X', 5);
    std::memset(app.record.month_flags, 'X', 12);
    // Seven bytes hold 56 bits, three more than the 53 weeks that the grid shows.
    std::memset(app.record.week_of_year_flags, 0xFF, 7);
    std::memcpy(app.record.day_of_month, "15", 2);
    enter_up_to(c.from, 7);
    // With nothing typed this is a plain Enter, which leaves the frequency unchanged and still has
    // to clear the groups that do not belong to it.
    console.type(c.typed).key(keys::kEnter);
    run_edit_until_keys_run_out();

    EXPECT_EQ(app.record.frequency[0], c.frequency);
    EXPECT_EQ(text(10, 16, 1), std::string(1, c.frequency));
    EXPECT_EQ(text(10, 20, 14), c.label);
    EXPECT_EQ(text(10, 37, 18), c.day_of_month_area);
    EXPECT_EQ(field_text(app.record.day_of_month, 2), "15");  // the form never changes it

    // Checks a group twice, in the record and on row 13, where flag i stands at the first column
    // plus 2 * i.
    auto expect_flags = [&](const char* flags, int count, int first_column, bool kept) {
        std::string expected(static_cast<size_t>(count), kept ? 'X' : ' ');
        EXPECT_EQ(field_text(flags, count), expected);
        for (int i = 0; i < count; ++i) EXPECT_EQ(text(13, first_column + 2 * i, 1)[0], expected[i]);
    };
    expect_flags(app.record.weekday_flags, 7, 9, c.weekdays_kept);
    expect_flags(app.record.week_of_month_flags, 5, 33, c.weeks_of_month_kept);
    expect_flags(app.record.month_flags, 12, 54, c.months_kept);

    WeekGrid grid = unpack_week_flags(app.record);
    EXPECT_EQ(std::string(grid.weeks, 53), std::string(53, c.grid_kept ? 'X' : ' '));
    EXPECT_EQ(text(17, 18, 53), std::string(53, c.grid_kept ? 'X' : ' '));
}

const std::string kDay15Area = "15" + std::string(16, ' ');
const std::string kBlankDayArea(18, ' ');

// Daily keeps the weekdays, the weeks of the month and the months; weekly keeps the weekdays and
// the grid; monthly keeps only the months. The stored day 15 is shown for monthly alone and is
// blank on the screen for the others.
INSTANTIATE_TEST_SUITE_P(
    Changes, FrequencyChangeTest,
    ::testing::Values(
        FrequencyChangeCase{"DailyUnchanged", 'D', "", 'D', "Day of Week   ", kBlankDayArea, true, true, true, false},
        FrequencyChangeCase{"DailyToMonthly", 'D', "m", 'M', "Day of Month->", kDay15Area, false, false, true, false},
        FrequencyChangeCase{"DailyToWeekly", 'D', "w", 'W', "Week of Year  ", kBlankDayArea, true, false, false, true},
        FrequencyChangeCase{"WeeklyToDaily", 'W', "D", 'D', "Day of Week   ", kBlankDayArea, true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, EscInTheFrequencyStillClearsTheFlags) {
    std::memset(app.record.month_flags, 'X', 12);
    enter_up_to('D', 7);
    // Esc skips the checks but not the clearing: the typed W takes effect, so the months, which
    // weekly does not use, are gone from the record and the screen.
    console.type("W").key(keys::kEsc);
    EXPECT_EQ(run_edit(), keys::kEsc);
    EXPECT_EQ(field_text(app.record.month_flags, 12), std::string(12, ' '));
    EXPECT_EQ(text(13, 54, 1), " ");
    EXPECT_EQ(text(10, 20, 14), "Week of Year  ");
}

TEST_F(FormTest, AFlagTypedAsAnyCharacterShowsXAndMovesOn) {
    enter_up_to('D', 9);
    // Set after the script has begun but before the form is drawn, so Monday is shown as marked
    // when its field is reached and the blank has something to clear.
    app.record.weekday_flags[1] = 'X';
    console.type("*").type(" ");  // Sunday set, Monday cleared, no Enter
    run_edit_until_keys_run_out();
    EXPECT_EQ(field_text(app.record.weekday_flags, 7), "X      ");
    EXPECT_EQ(text(13, 9, 3), "X  ");
    EXPECT_EQ(field_under_cursor(), 11);  // Tuesday
}

TEST_F(FormTest, WeeksOneAndFiftyThreeMarkedInTheGridShowX) {
    enter_up_to('W', 33);
    // Exactly 53 characters, one for each week: the first and the last are marked, and the blanks
    // between leave weeks 2 to 52 unmarked.
    std::string typed = "a" + std::string(51, ' ') + "z";
    console.type(typed).key(keys::kEnter);
    run_edit_until_keys_run_out();
    EXPECT_EQ(text(17, 18, 1), "X");
    EXPECT_EQ(text(17, 70, 1), "X");
    EXPECT_EQ(text(17, 19, 51), std::string(51, ' '));
    // Week n is bit (n - 1) % 8 of byte (n - 1) / 8, counted from the high bit. Week 1 gives 0x80
    // in byte 0; for week 53, 52 / 8 is 6 with 4 over, and 0x80 shifted right by 4 is 0x08.
    const uint8_t expected[7] = {0x80, 0, 0, 0, 0, 0, 0x08};
    EXPECT_EQ(std::memcmp(app.record.week_of_year_flags, expected, 7), 0);
}

TEST_F(FormTest, WeeksBeyondFiftyThreeKeepTheirFlagsWhenTheGridIsEdited) {
    app.record.week_of_year_flags[6] = 0x07;  // weeks 54 to 56
    enter_up_to('W', 33);
    console.type("X").key(keys::kEnter);
    run_edit_until_keys_run_out();
    // The typed X marks week 1. The low three bits of the last byte have no place in the grid, so
    // storing the grid has to carry them over from the record.
    EXPECT_EQ(app.record.week_of_year_flags[0], 0x80);
    EXPECT_EQ(app.record.week_of_year_flags[6], 0x07);
}

TEST_F(FormTest, MoneyIsHandedOverWithLeadingZerosAndShownWithout) {
    std::memcpy(app.record.money_required, "001250", 6);
    enter_up_to('D', 40);
    std::string handed;
    // Overwritten at every key read, so what remains is the area as it stood when the Enter in
    // field 40 was read, with the leading zeros there for editing. Leaving the field blanks them
    // again.
    console.on_key_read = [&](int) { handed = text(21, 58, 7); };
    console.key(keys::kEnter);
    run_edit_until_keys_run_out();
    EXPECT_EQ(handed, "0012.50");
    EXPECT_EQ(field_text(app.record.money_required, 6), "001250");
    EXPECT_EQ(text(21, 58, 7), "  12.50");
}

TEST_F(FormTest, MoneyTypedIsStoredAsSixDigits) {
    enter_up_to('D', 40);
    // Seven characters, as many as the area has, so every place of the old value is overtyped. The
    // record holds the digits without the point.
    console.type("12.5   ").key(keys::kEnter);
    run_edit_until_keys_run_out();
    // Overtyping 0000.00 and the editor's alignment give 0012.50.
    EXPECT_EQ(field_text(app.record.money_required, 6), "001250");
    EXPECT_EQ(text(21, 58, 7), "  12.50");
}

// The stored form is six digits, the last two of them the decimals; the shown form has four
// places, the point and two more.
struct MoneyShownCase {
    const char* stored;
    const char* shown;
};

class MoneyShownTest : public FormTest, public ::testing::WithParamInterface<MoneyShownCase> {};

TEST_P(MoneyShownTest, LeadingZerosOfTheWholePartAreBlank) {
    std::memcpy(app.record.money_required, GetParam().stored, 6);
    show_form();
    EXPECT_EQ(text(21, 58, 7), GetParam().shown);
}

// 000005 blanks all four places before the point but keeps the zero of .05. In 010000 only the
// zero in front of the 1 is blanked, so the later ones stay and give 100.00.
INSTANTIATE_TEST_SUITE_P(Amounts, MoneyShownTest,
                         ::testing::Values(MoneyShownCase{"001250", "  12.50"}, MoneyShownCase{"000005", "    .05"},
                                           MoneyShownCase{"000000", "    .00"}, MoneyShownCase{"100000", "1000.00"},
                                           MoneyShownCase{"010000", " 100.00"}),
                         [](const auto& info) { return std::string("Stored") + info.param.stored; });

TEST_F(FormTest, TwoDigitFieldsShowTheLowBitsOfEachCharacter) {
    // The blank is 0x20 and the digit 7 is 0x37; their low four bits are 0 and 7, so the field
    // shows 07. The record itself is not changed by being shown.
    std::memcpy(app.record.priority, " 7", 2);
    // The second character stored is a blank, and the M is shown all the same.
    std::memcpy(app.record.appointment_half, "A ", 2);
    show_form();
    EXPECT_EQ(text(8, 71, 2), "07");
    EXPECT_EQ(text(19, 72, 2), "AM");
}

}  // namespace
}  // namespace orviks
