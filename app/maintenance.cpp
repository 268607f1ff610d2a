// Add and Display modes, the mode lines and the messages of row 24. Add mode
// enters new activities one after the other; Display mode pages through the
// stored activities in record_key order, and from it the activity shown can
// be changed or deleted (change_delete.cpp).
//
// Messages that would be overwritten by the mode line before anyone saw them
// (the screen is sent only when a key is awaited), such as " Record has been
// added " and the two end-of-file messages, are shown at their moment, with
// their bell, and shown once more without the bell over the mode name of the
// form that follows, where they stand until the next key.
#include "app/maintenance.h"

#include <algorithm>

#include "activity/frequency_fields.h"
#include "app/activity_form.h"
#include "app/fatal_error.h"
#include "app/maintenance_shared.h"
#include "app/mode_line.h"
#include "app/screen_operations.h"

namespace orviks {

namespace {

constexpr const char* kWriteErrorDescriptor = "2402400010";
constexpr const char* kWriteErrorMessage = " Write Error on disk - Press return ";
// The one-character field that waits for the key after the write error.
constexpr const char* kWriteErrorKeyInput = "2440010000000";

constexpr int kMinus = '-';

// A status of a read other than success or "at an end" is fatal.
const FileStatus& check_read_status(App& app, const FileStatus& status, const char* operation) {
    if (!status.ok() && !status.at_end()) throw FatalFileError(app.data_file_name, operation, status);
    return status;
}

}  // namespace

void show_message(App& app, const Message& message) { show_field(app, message.descriptor, message.text); }

void show_standing_message(App& app, const Message& message) {
    show_field(app, message.standing_descriptor, message.text);
}

int show_write_error(App& app) {
    show_field(app, kWriteErrorDescriptor, kWriteErrorMessage);
    return edit_field(app, kWriteErrorKeyInput, "");
}

DisplayKey wait_for_display_key(App& app) {
    for (;;) {
        int code = read_key(app);
        if (code == keys::kExtended) return {true, read_key(app)};
        if (code == keys::kTab || code == kMinus || code == keys::kEsc || code == keys::kEnter) {
            return {false, code};
        }
    }
}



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
        // A record_key taken already (an add at the same hundredth on another
        // day, or by another program) gives way to the next free one.
        assign_new_record_key(app.record, app.console);
        FileStatus status = app.data_file.write_new(app.record);
        if (status.ok()) {
            if (exit_key == keys::kF10) {
                clear_activity_record(app.record);
            } else {
                show_message(app, kRecordAdded);
                record_added = true;
            }
            continue;
        }

        // The write failed: the form is kept as typed, and the key that
        // follows decides.
        int key = show_write_error(app);
        if (key == keys::kEsc) return;
        if (key == keys::kF10) clear_activity_record(app.record);
    }
}

void browse_activities(App& app, Direction direction) {
    DisplayVisit visit{direction};
    bool end_seen = false;
    bool start_seen = false;
    draw_activity_form(app);
    for (;;) {
        app.form_mode = FormMode::display;
        if (visit.direction != Direction::stay) {
            const bool forward = visit.direction == Direction::forward;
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
                visit.direction = forward ? Direction::backward : Direction::forward;
                if (end_seen && start_seen) return;
                visit.stand(message);
                continue;
            }
        }

        visit.as_read = app.record;
        show_activity_fields(app);
        app.form_mode = FormMode::display;
        show_mode_line(app);
        if (visit.standing != nullptr) show_standing_message(app, *visit.standing);
        visit.standing = nullptr;

        DisplayKey key = wait_for_display_key(app);
        if (key.is(keys::kF1)) {
            visit.direction = Direction::forward;
        } else if (key.is(keys::kF2)) {
            visit.direction = Direction::backward;
        } else if (key.is(keys::kF3)) {
            delete_activity(app, visit);
            app.form_mode = FormMode::display;
            show_mode_line(app);
        } else if (key.is(keys::kF4)) {
            change_activity(app, visit);
        } else if (key.is_esc()) {
            return;
        }
        // Any other key reads once more in the current direction.
    }
}

}  // namespace orviks
