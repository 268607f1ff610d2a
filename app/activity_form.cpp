// The activity form: its labels, the 40 fields in input order with their
// display and input descriptors, the display formats, the input loop with its
// checks, and the clearing of flags that follows every visit to the frequency.
#include "app/activity_form.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "activity/frequency_fields.h"
#include "app/mode_line.h"
#include "app/screen_operations.h"
#include "base/text.h"
#include "screen/keys.h"

namespace orviks {

namespace {

// The group of fields a form field belongs to, which decides the
// frequencies it is offered for (activity/frequency_fields.h); none for the
// fields of every frequency.
using Group = std::optional<FrequencyGroup>;
constexpr Group kEveryFrequency = std::nullopt;
constexpr Group kDayOfMonth = FrequencyGroup::day_of_month;
constexpr Group kWeekdays = FrequencyGroup::weekday_flags;
constexpr Group kWeeksOfMonth = FrequencyGroup::week_of_month_flags;
constexpr Group kMonths = FrequencyGroup::month_flags;
constexpr Group kWeeksOfYear = FrequencyGroup::week_of_year_flags;

// How a field is shown, handed to the editor and stored back.
enum class FieldKind {
    text,          // the stored characters
    two_digits,    // shown as the low four bits of each character
    frequency,     // the letter, then its label and the day of month
    day_of_month,  // edited as two characters, shown 18 wide
    flag,          // 'X' or a blank; any other character typed stores 'X'
    week_grid,     // weeks 1 to 53 of the unpacked week-of-year flags
    am_pm,         // edited as its letter, shown as "AM" or "PM"
    money,         // four whole and two decimal digits
};

enum class FieldCheck { none, not_blank, frequency, hours, minutes, am_pm };

struct FormField {
    FieldKind kind;
    size_t offset;  // first byte in the record
    size_t width;   // bytes in the record
    Group group;
    const char* display;  // 10-character display descriptor
    const char* input;    // 13-character input descriptor
    FieldCheck check;
};

#define AT(field) offsetof(ActivityRecord, field)

// The fields in input order; field n is kFields[n - 1].
constexpr FormField kFields[kFormFieldCount] = {
    {FieldKind::text, AT(activity_name), 10, kEveryFrequency, "0515100100", "0515100000010", FieldCheck::not_blank},
    {FieldKind::text, AT(assigned_to), 10, kEveryFrequency, "0542100100", "0542100000010", FieldCheck::not_blank},
    {FieldKind::text, AT(location), 10, kEveryFrequency, "0566100100", "0566100000010", FieldCheck::not_blank},
    {FieldKind::text, AT(description), 40, kEveryFrequency, "0718400100", "0718400000010", FieldCheck::not_blank},
    {FieldKind::text, AT(description) + 40, 40, kEveryFrequency, "0818400100", "0818400000010", FieldCheck::none},
    {FieldKind::two_digits, AT(priority), 2, kEveryFrequency, "0871020100", "0871020000000", FieldCheck::none},
    {FieldKind::frequency, AT(frequency), 1, kEveryFrequency, "1016010100", "1016010000010", FieldCheck::frequency},
    {FieldKind::day_of_month, AT(day_of_month), 2, kDayOfMonth, "1037180100", "1037020000010", FieldCheck::none},
    // Weekday flags, Sunday to Saturday.
    {FieldKind::flag, AT(weekday_flags) + 0, 1, kWeekdays, "1309010100", "1309010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 1, 1, kWeekdays, "1311010100", "1311010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 2, 1, kWeekdays, "1313010100", "1313010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 3, 1, kWeekdays, "1315010100", "1315010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 4, 1, kWeekdays, "1317010100", "1317010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 5, 1, kWeekdays, "1319010100", "1319010000110", FieldCheck::none},
    {FieldKind::flag, AT(weekday_flags) + 6, 1, kWeekdays, "1321010100", "1321010000110", FieldCheck::none},
    // Week-of-month flags, weeks 1 to 5.
    {FieldKind::flag, AT(week_of_month_flags) + 0, 1, kWeeksOfMonth, "1333010100", "1333010000110", FieldCheck::none},
    {FieldKind::flag, AT(week_of_month_flags) + 1, 1, kWeeksOfMonth, "1335010100", "1335010000110", FieldCheck::none},
    {FieldKind::flag, AT(week_of_month_flags) + 2, 1, kWeeksOfMonth, "1337010100", "1337010000110", FieldCheck::none},
    {FieldKind::flag, AT(week_of_month_flags) + 3, 1, kWeeksOfMonth, "1339010100", "1339010000110", FieldCheck::none},
    {FieldKind::flag, AT(week_of_month_flags) + 4, 1, kWeeksOfMonth, "1341010100", "1341010000110", FieldCheck::none},
    // Month flags, January to December.
    {FieldKind::flag, AT(month_flags) + 0, 1, kMonths, "1354010100", "1354010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 1, 1, kMonths, "1356010100", "1356010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 2, 1, kMonths, "1358010100", "1358010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 3, 1, kMonths, "1360010100", "1360010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 4, 1, kMonths, "1362010100", "1362010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 5, 1, kMonths, "1364010100", "1364010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 6, 1, kMonths, "1366010100", "1366010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 7, 1, kMonths, "1368010100", "1368010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 8, 1, kMonths, "1370010100", "1370010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 9, 1, kMonths, "1372010100", "1372010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 10, 1, kMonths, "1374010100", "1374010000110", FieldCheck::none},
    {FieldKind::flag, AT(month_flags) + 11, 1, kMonths, "1376010100", "1376010000110", FieldCheck::none},
    {FieldKind::week_grid, AT(week_of_year_flags), 7, kWeeksOfYear, "1718530100", "1718530000010", FieldCheck::none},
    {FieldKind::two_digits, AT(time_to_complete_hours), 2, kEveryFrequency, "1925020100", "1925020000000", FieldCheck::none},
    {FieldKind::two_digits, AT(time_to_complete_minutes), 2, kEveryFrequency, "1935020100", "1935020000000", FieldCheck::none},
    {FieldKind::two_digits, AT(appointment_hours), 2, kEveryFrequency, "1966020100", "1966020000000", FieldCheck::hours},
    {FieldKind::two_digits, AT(appointment_minutes), 2, kEveryFrequency, "1969020100", "1969020000000", FieldCheck::minutes},
    {FieldKind::am_pm, AT(appointment_half), 2, kEveryFrequency, "1972020100", "1972010000010", FieldCheck::am_pm},
    {FieldKind::two_digits, AT(reminder_days), 2, kEveryFrequency, "2131020100", "2131020000000", FieldCheck::none},
    {FieldKind::money, AT(money_required), 6, kEveryFrequency, "2158070100", "2158070000002", FieldCheck::none},
};

#undef AT

// Field numbers the loop and the frequency change refer to.
constexpr int kFrequencyField = 7;
constexpr int kDayOfMonthField = 8;
constexpr int kSundayField = 9;
constexpr int kSaturdayField = 15;
constexpr int kLastWeekOfMonthField = 20;
constexpr int kJanuaryField = 21;
constexpr int kWeekGridField = 33;
constexpr int kHoursToCompleteField = 34;

// The heading and labels, drawn in this order.
struct Label {
    const char* descriptor;
    const char* text;
};

constexpr Label kLabels[] = {
    {"0219350100", "   A c t i v i t y    D e t a i l s"},
    {"0506090000", "Activity-"},
    {"0530120000", "Assigned To-"},
    {"0557090000", "Location-"},
    {"0706120000", "Description-"},
    {"0862090000", "Priority-"},
    {"1006100000", "Frequency-"},
    {"1209130000", "s m t w t f s"},
    {"1233090000", "1 2 3 4 5"},
    {"1254230000", "j f m a m j j a s o n d"},
    {"1304050000", "Days-"},
    {"1327060000", "Weeks-"},
    {"1347070000", "Months-"},
    {"1518530000", "         1         2         3         4         5   "},
    {"1618530000", "12345678901234567890123456789012345678901234567890123"},
    {"1704140000", "Weeks of year-"},
    {"1908170000", "Time to Complete-"},
    {"1928050000", "Hours"},
    {"1938070000", "Minutes"},
    {"1949170000", "Appointment Time-"},
    {"1968010000", ":"},
    {"2117140000", "Reminder Days-"},
    {"2143150000", "Money Required-"},
};

constexpr const char* kFrequencyLabelDescriptor = "1020140100";
constexpr const char* kDailyLabel = "Day of Week   ";
constexpr const char* kMonthlyLabel = "Day of Month->";
constexpr const char* kWeeklyLabel = "Week of Year  ";

// The check messages on row 24.
constexpr const char* kBlankFieldDescriptor = "2402311101";
constexpr const char* kBlankFieldMessage = " Error!  Field cannot be blank ";
constexpr const char* kFrequencyDescriptor = "2402341001";
constexpr const char* kFrequencyMessage = " Error!  Must be 'D' or 'W' or 'M'";
constexpr const char* kHoursDescriptor = "2402281001";
constexpr const char* kHoursMessage = " Error!  Must be 12 or less ";
constexpr const char* kMinutesDescriptor = "2402281001";
constexpr const char* kMinutesMessage = " Error!  Must be 59 or less ";
constexpr const char* kAmPmDescriptor = "2402291001";
constexpr const char* kAmPmMessage = " Error!  Must be 'am' or 'pm'";

constexpr int kGridWeeksShown = ActivityRecord::kWeeksShown;

const FormField& field_at(int number) { return kFields[number - 1]; }

char* bytes_of(ActivityRecord& record, const FormField& field) {
    return record.bytes() + field.offset;
}
const char* bytes_of(const ActivityRecord& record, const FormField& field) {
    return record.bytes() + field.offset;
}

bool is_frequency(char frequency) { return frequency == 'D' || frequency == 'W' || frequency == 'M'; }

// A field offered for every frequency is offered also while the frequency
// holds some other byte, so that the loop always finds a field to stop at.
bool field_applies(int number, char frequency) {
    const Group& group = field_at(number).group;
    return !group || frequency_rule_takes(FrequencyRule::offered, *group, frequency);
}

int next_field(int number) { return number == kFormFieldCount ? 1 : number + 1; }

// The field Up arrow or Shift+Tab goes to. The fields that do not apply are
// passed over only forward, so the ones whose predecessor may not apply have a
// fixed target.
int previous_field(int number, char frequency) {
    switch (number) {
        case kSundayField:
            if (frequency == 'D' || frequency == 'W') return kFrequencyField;
            break;
        case kJanuaryField:
            if (frequency == 'D') return kLastWeekOfMonthField;
            if (frequency == 'M') return kDayOfMonthField;
            break;
        case kWeekGridField:
            if (frequency == 'W') return kSaturdayField;
            break;
        case kHoursToCompleteField:
            if (frequency == 'D' || frequency == 'M') return kJanuaryField;
            if (frequency == 'W') return kWeekGridField;
            break;
        default:
            break;
    }
    return number == 1 ? kFormFieldCount : number - 1;
}

// Two digits, each shown as the digit of its low four bits (a blank shows 0).
std::string two_digit_text(const char* digits) {
    std::string text(2, '0');
    for (int i = 0; i < 2; ++i) text[i] = static_cast<char>('0' + (digits[i] & 0x0F));
    return text;
}

// Seven characters: the whole digits with leading zeros blanked (the units
// digit too), the point, the two decimals. 12.50 shows as "  12.50".
std::string money_text(const char* digits) {
    std::string text(digits, 4);
    for (char& c : text) {
        if (c != '0') break;
        c = ' ';
    }
    text += '.';
    text.append(digits + 4, 2);
    return text;
}

// The money as the editor takes it: 12.50 is handed over as "0012.50".
std::string money_input(const char* digits) {
    std::string text(digits, 4);
    text += '.';
    text.append(digits + 4, 2);
    return text;
}

// Reads the editor's "dddd.dd" back as four whole and two decimal digits.
void store_money(const std::string& edited, char* digits) {
    size_t point = edited.find('.');
    std::string whole = edited.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : edited.substr(point + 1);
    auto digit_or_zero = [](char c) { return is_digit(c) ? c : '0'; };
    for (int i = 0; i < 4; ++i) {
        int from = static_cast<int>(whole.size()) - 4 + i;
        digits[i] = from >= 0 ? digit_or_zero(whole[from]) : '0';
    }
    for (int i = 0; i < 2; ++i) {
        digits[4 + i] = i < static_cast<int>(decimals.size()) ? digit_or_zero(decimals[i]) : '0';
    }
}

std::string grid_text(const ActivityRecord& record) {
    WeekGrid grid = unpack_week_flags(record);
    return std::string(grid.weeks, kGridWeeksShown);
}

const char* frequency_label(char frequency) {
    switch (frequency) {
        case 'D': return kDailyLabel;
        case 'M': return kMonthlyLabel;
        case 'W': return kWeeklyLabel;
        default: return "";  // shown as 14 blanks
    }
}

// The text a field is shown with.
std::string display_text(const ActivityRecord& record, const FormField& field) {
    const char* bytes = bytes_of(record, field);
    switch (field.kind) {
        case FieldKind::text:
        case FieldKind::frequency:
        case FieldKind::flag:
            return std::string(bytes, field.width);
        case FieldKind::two_digits:
            return two_digit_text(bytes);
        case FieldKind::day_of_month:
            // Only a monthly activity shows its day; the other frequencies blank the area.
            return record.frequency[0] == 'M' ? two_digit_text(bytes) : std::string();
        case FieldKind::week_grid:
            return grid_text(record);
        case FieldKind::am_pm:
            return (bytes[0] == 'A' && (bytes[1] == 'M' || bytes[1] == ' ')) ? "AM" : "PM";
        case FieldKind::money:
            return money_text(bytes);
    }
    return {};
}

// The value a field is handed to the editor with.
std::string input_value(const ActivityRecord& record, const FormField& field) {
    const char* bytes = bytes_of(record, field);
    switch (field.kind) {
        case FieldKind::am_pm:
            return std::string(bytes, 1);
        case FieldKind::money:
            return money_input(bytes);
        case FieldKind::week_grid:
            return grid_text(record);
        default:
            return std::string(bytes, field.width);
    }
}

// Stores the editor's text into the working record at once.
void store_edited_value(ActivityRecord& record, const FormField& field, const FieldRequest& request) {
    char* bytes = bytes_of(record, field);
    switch (field.kind) {
        case FieldKind::flag:
            bytes[0] = request.text[0] == ' ' ? ' ' : 'X';
            break;
        case FieldKind::am_pm:
            bytes[0] = request.text[0];
            bytes[1] = 'M';
            break;
        case FieldKind::money:
            store_money(request.text_of(7), bytes);
            break;
        case FieldKind::week_grid: {
            WeekGrid grid = unpack_week_flags(record);
            std::memcpy(grid.weeks, request.text, kGridWeeksShown);
            pack_week_flags(grid, record);
            break;
        }
        default:
            std::memcpy(bytes, request.text, field.width);
            break;
    }
}

bool all_blank(const char* bytes, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (bytes[i] != ' ') return false;
    }
    return true;
}

void show_check_error(App& app, const char* descriptor, const char* message) {
    clear_message_line(app);
    show_field(app, descriptor, message);
}

// Runs the check of a field just left. A failure shows its message on row 24;
// a pass puts the mode line back.
bool check_field(App& app, const FormField& field) {
    ActivityRecord& record = app.record;
    char* bytes = bytes_of(record, field);
    bool passed = true;
    const char* descriptor = nullptr;
    const char* message = nullptr;
    switch (field.check) {
        case FieldCheck::none:
            return true;
        case FieldCheck::not_blank:
            passed = !all_blank(bytes, field.width);
            descriptor = kBlankFieldDescriptor;
            message = kBlankFieldMessage;
            break;
        case FieldCheck::frequency:
            if (bytes[0] == 'd' || bytes[0] == 'w' || bytes[0] == 'm') bytes[0] = static_cast<char>(bytes[0] - 'a' + 'A');
            passed = is_frequency(bytes[0]);
            descriptor = kFrequencyDescriptor;
            message = kFrequencyMessage;
            break;
        case FieldCheck::hours:
            passed = std::memcmp(bytes, "13", 2) < 0;
            descriptor = kHoursDescriptor;
            message = kHoursMessage;
            break;
        case FieldCheck::minutes:
            passed = std::memcmp(bytes, "60", 2) < 0;
            descriptor = kMinutesDescriptor;
            message = kMinutesMessage;
            break;
        case FieldCheck::am_pm:
            if (bytes[0] == 'a') bytes[0] = 'A';
            if (bytes[0] == 'p') bytes[0] = 'P';
            passed = std::memcmp(bytes, "AM", 2) == 0 || std::memcmp(bytes, "PM", 2) == 0;
            descriptor = kAmPmDescriptor;
            message = kAmPmMessage;
            break;
    }
    if (passed) {
        show_mode_line(app);
    } else {
        show_check_error(app, descriptor, message);
    }
    return passed;
}

// What leaving the frequency does, whether or not it was changed: the letter,
// label and day of month are shown again, and the groups of fields that
// leaving it clears for the frequency are cleared in the record and shown.
void apply_frequency_change(App& app) {
    ActivityRecord& record = app.record;
    show_activity_field(app, kFrequencyField);
    for (const FrequencyGroup group : kFrequencyGroups) {
        if (!frequency_rule_takes(FrequencyRule::frequency_left, group, record.frequency[0])) continue;
        clear_group(record, group);
        for (int number = 1; number <= kFormFieldCount; ++number)
            if (field_at(number).group == group) show_activity_field(app, number);
    }
}

}  // namespace

void draw_activity_form(App& app) {
    clear_work_area(app);
    for (const Label& label : kLabels) show_field(app, label.descriptor, label.text);
}

void show_activity_field(App& app, int field_number) {
    const FormField& field = field_at(field_number);
    show_field(app, field.display, display_text(app.record, field));
    if (field.kind == FieldKind::frequency) {
        show_field(app, kFrequencyLabelDescriptor, frequency_label(app.record.frequency[0]));
        show_activity_field(app, kDayOfMonthField);
    }
}

void show_activity_fields(App& app) {
    for (int number = 1; number <= kFormFieldCount; ++number) {
        if (number == kDayOfMonthField) continue;  // shown right after the frequency
        show_activity_field(app, number);
    }
    app.console.set_cursor(24, 79);
}

int edit_activity_fields(App& app) {
    // An activity whose frequency is not D, W or M (an imported record can
    // hold any byte) opens on the frequency, so that it is mended first: its
    // check keeps the field until it is, Esc alone leaves.
    int number = is_frequency(app.record.frequency[0]) ? 1 : kFrequencyField;
    for (;;) {
        while (!field_applies(number, app.record.frequency[0])) number = next_field(number);
        const FormField& field = field_at(number);

        int exit_key;
        for (;;) {
            if (field.kind == FieldKind::week_grid) show_activity_field(app, number);
            exit_key = edit_field(app, field.input, input_value(app.record, field));
            store_edited_value(app.record, field, app.request);
            if (exit_key == keys::kEsc || check_field(app, field)) break;
        }

        if (number == kFrequencyField) {
            apply_frequency_change(app);
        } else {
            show_activity_field(app, number);
        }

        switch (exit_key) {
            case keys::kF10:
            case keys::kF9:
            case keys::kEsc:
                return exit_key;
            case keys::kUp:
            case keys::kShiftTab:
                number = previous_field(number, app.record.frequency[0]);
                break;
            default:
                number = next_field(number);
                break;
        }
    }
}

}  // namespace orviks
