// Add, Display, Change and Delete modes. Add mode enters new activities one
// after the other; Display mode pages through the stored activities in
// record_key order, and from it the activity shown can be changed or deleted.
//
// Three messages would be overwritten by the mode line before anyone saw them
// (the screen is sent only when a key is awaited): " Record has been added "
// and the two end-of-file messages. Each is shown at its moment, with its
// bell, and shown once more without the bell over the mode name of the form
// that follows, where it stands until the next key.
#include "main/maintenance.h"

#include <algorithm>
#include <string>

#include "main/activity_form.h"
#include "main/fatal_error.h"
#include "main/screen_operations.h"
#include "screen/keys.h"

namespace orviks {

namespace {

struct ModeLine {
    const char* name_descriptor;
    const char* name;
    const char* help_descriptor;
    const char* help;
};

constexpr ModeLine kAddModeLine = {"2402101100", " Add Mode ", "2425390100",
                                   "F10-Enter  F9-Enter with keep  Esc-Exit"};
constexpr ModeLine kChangeModeLine = {"2402131100", " Change Mode ", "2425190100", "F10-Enter  Esc-Exit"};
constexpr ModeLine kDisplayModeLine = {"2402141100", " Display Mode ", "2425520100",
                                       "F1-next  F2-previous  F3-delete  F4-change  Esc-exit"};
constexpr ModeLine kDeleteModeLine = {"2402131101", " Delete Mode ", "2425190100", "F10-Enter  Esc-Exit"};

// A message on row 24: the descriptor it is shown with when it happens, and
// the same without the bell for showing it again over the next mode line.
struct Message {
    const char* descriptor;
    const char* standing_descriptor;
    const char* text;
};

constexpr Message kRecordAdded = {"2402231001", "2402231000", " Record has been added "};
constexpr Message kNoFurtherRecords = {"2402201001", "2402201000", " No Further Records "};
constexpr Message kNoPreviousRecords = {"2402211001", "2402211000", " No Previous Records "};

constexpr const char* kWriteErrorDescriptor = "2402400010";
constexpr const char* kWriteErrorMessage = " Write Error on disk - Press return ";
// The one-character field that waits for the key after the write error.
constexpr const char* kWriteErrorKeyInput = "2440010000000";

constexpr int kMinus = '-';

const ModeLine& mode_line_of(FormMode mode) {
    switch (mode) {
        case FormMode::add: return kAddModeLine;
        case FormMode::change: return kChangeModeLine;
        case FormMode::display: return kDisplayModeLine;
        case FormMode::delete_record: return kDeleteModeLine;
    }
    return kDisplayModeLine;
}

void show_message(App& app, const Message& message) { show_field(app, message.descriptor, message.text); }

void show_standing_message(App& app, const Message& message) {
    show_field(app, message.standing_descriptor, message.text);
}

void blank(char* bytes, size_t count) { std::fill(bytes, bytes + count, ' '); }
void set_day_of_month_zero(ActivityRecord& record) { record.day_of_month[0] = record.day_of_month[1] = '0'; }

// Before a new activity is written, the fields that do not belong to its
// frequency are emptied.
void tidy_new_activity(ActivityRecord& record) {
    switch (record.frequency[0]) {
        case 'D':
            set_day_of_month_zero(record);
            break;
        case 'M':
            blank(record.weekday_flags, sizeof record.weekday_flags);
            blank(record.week_of_month_flags, sizeof record.week_of_month_flags);
            break;
        case 'W':
            set_day_of_month_zero(record);
            blank(record.week_of_month_flags, sizeof record.week_of_month_flags);
            blank(record.month_flags, sizeof record.month_flags);
            break;
        default:
            break;
    }
}

// Before a changed activity is rewritten: fewer fields are emptied than for a
// new one (a daily activity keeps its day of month).
void tidy_changed_activity(ActivityRecord& record) {
    switch (record.frequency[0]) {
        case 'M':
            blank(record.weekday_flags, sizeof record.weekday_flags);
            blank(record.week_of_month_flags, sizeof record.week_of_month_flags);
            break;
        case 'W':
            set_day_of_month_zero(record);
            break;
        default:
            break;
    }
}

// A refused rewrite or delete (no stored record with this key) ends the
// program like every other fatal failure of the data file.
[[noreturn]] void refused(App& app, const std::string& operation, const FileStatus& status) {
    throw FatalFileError(app.data_file_name,
                         operation + " of record " + std::string(app.record.key_text()) +
                             " refused (status " + std::string(status.code, 2) +
                             "): no stored record with this key");
}

// A status of a read other than success or "at an end" is fatal.
const FileStatus& check_read_status(App& app, const FileStatus& status, const char* operation) {
    if (!status.ok() && !status.at_end()) throw FatalFileError(app.data_file_name, operation, status);
    return status;
}

// One key of Display and Delete mode, as step by step read: an extended key
// by its scan code; of the ordinary keys only Tab, '-', Esc and Enter count.
struct DisplayKey {
    bool extended;
    int code;
    bool is(int scan_code) const { return extended && code == scan_code; }
    bool is_esc() const { return !extended && code == keys::kEsc; }
};

DisplayKey wait_for_display_key(App& app) {
    for (;;) {
        int code = read_key(app);
        if (code == keys::kExtended) return {true, read_key(app)};
        if (code == keys::kTab || code == kMinus || code == keys::kEsc || code == keys::kEnter) {
            return {false, code};
        }
    }
}

// Change mode, on the activity on the screen.
void change_activity(App& app, Direction& direction) {
    app.form_mode = FormMode::change;
    show_mode_line(app);
    int exit_key = edit_activity_fields(app);
    if (exit_key != keys::kF10) {
        // Nothing is written. With stay the record would be shown again as
        // edited, so it is read back as stored.
        if (direction == Direction::stay) {
            FileStatus status = app.data_file.read_by_key(app.record);
            check_file_status(status, app.data_file_name, "read by key");
            if (!status.ok()) refused(app, "read by key", status);
        }
        return;
    }
    tidy_changed_activity(app.record);
    FileStatus status = app.data_file.rewrite(app.record);
    check_file_status(status, app.data_file_name, "rewrite");
    if (!status.ok()) refused(app, "rewrite", status);
    direction = Direction::stay;
}

// Delete mode, on the activity on the screen: F10 deletes it, Esc leaves it.
void delete_activity(App& app, Direction& direction) {
    app.form_mode = FormMode::delete_record;
    show_mode_line(app);
    for (;;) {
        DisplayKey key = wait_for_display_key(app);
        if (key.is_esc()) return;
        if (key.is(keys::kF10)) break;
    }
    direction = Direction::forward;
    FileStatus status = app.data_file.delete_record(app.record);
    check_file_status(status, app.data_file_name, "delete");
    if (!status.ok()) refused(app, "delete", status);
}

}  // namespace

void show_mode_line(App& app) {
    const ModeLine& line = mode_line_of(app.form_mode);
    clear_message_line(app);
    show_field(app, line.name_descriptor, line.name);
    show_field(app, line.help_descriptor, line.help);
}

int read_key(App& app) { return app.console.read_key(); }

void add_activities(App& app) {
    app.form_mode = FormMode::add;
    clear_activity_record(app.record);
    bool record_added = false;
    for (;;) {
        draw_activity_form(app);
        show_activity_fields(app);
        show_mode_line(app);
        if (record_added) show_standing_message(app, kRecordAdded);
        record_added = false;

        int exit_key = edit_activity_fields(app);
        if (exit_key == keys::kEsc) return;

        tidy_new_activity(app.record);
        assign_new_record_key(app.record, app.console);
        FileStatus status = app.data_file.write(app.record);
        if (status.ok()) {
            if (exit_key == keys::kF10) {
                clear_activity_record(app.record);
            } else {
                show_message(app, kRecordAdded);
                record_added = true;
            }
            continue;
        }

        // Refused (the record_key exists already) or failed: the form is kept
        // as typed, and the key that follows decides.
        show_field(app, kWriteErrorDescriptor, kWriteErrorMessage);
        int key = edit_field(app, kWriteErrorKeyInput, "");
        if (key == keys::kEsc) return;
        if (key == keys::kF10) clear_activity_record(app.record);
    }
}

void browse_activities(App& app, Direction direction) {
    bool end_seen = false;
    bool start_seen = false;
    const Message* standing = nullptr;
    draw_activity_form(app);
    for (;;) {
        app.form_mode = FormMode::display;
        if (direction != Direction::stay) {
            const bool forward = direction == Direction::forward;
            FileStatus status = forward ? app.data_file.read_next(app.record)
                                        : app.data_file.read_previous(app.record);
            if (check_read_status(app, status, forward ? "read next" : "read previous").at_end()) {
                // An end of the file: the form shows the initial values with
                // the message, and Display mode turns round; meeting the
                // second end in one visit ends it.
                const Message& message = forward ? kNoFurtherRecords : kNoPreviousRecords;
                (forward ? end_seen : start_seen) = true;
                clear_activity_record(app.record);
                show_activity_fields(app);
                clear_message_line(app);
                show_message(app, message);
                direction = forward ? Direction::backward : Direction::forward;
                if (end_seen && start_seen) return;
                standing = &message;
                continue;
            }
        }

        show_activity_fields(app);
        app.form_mode = FormMode::display;
        show_mode_line(app);
        if (standing != nullptr) show_standing_message(app, *standing);
        standing = nullptr;

        DisplayKey key = wait_for_display_key(app);
        if (key.is(keys::kF1)) {
            direction = Direction::forward;
        } else if (key.is(keys::kF2)) {
            direction = Direction::backward;
        } else if (key.is(keys::kF3)) {
            delete_activity(app, direction);
            app.form_mode = FormMode::display;
            show_mode_line(app);
        } else if (key.is(keys::kF4)) {
            change_activity(app, direction);
        } else if (key.is_esc()) {
            return;
        }
        // Any other key reads once more in the current direction.
    }
}

}  // namespace orviks
