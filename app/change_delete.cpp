// Change and Delete mode, entered from Display mode on the activity shown.
//
// Another program may have changed or deleted that activity since Display
// mode showed it, so a rewrite or delete acts only while the stored record is
// still the one shown; otherwise row 24 says what happened and the user
// chooses. A write the data file fails (a lock held past the busy wait, a
// full disk) shows the write error and keeps what was typed, and F10 tries
// again. Nothing here ends the program but a failed read.
#include <cstring>

#include "activity/frequency_fields.h"
#include "app/activity_form.h"
#include "app/fatal_error.h"
#include "app/maintenance.h"
#include "app/maintenance_shared.h"
#include "app/mode_line.h"

namespace orviks {

namespace {

// How F10 in Change mode stores the typed values, after what the last try met.
enum class StoreAs {
    change,       // a rewrite, while the stored record is still the one shown
    over_theirs,  // it was changed elsewhere: a rewrite over that version, on purpose
    added_again,  // it was deleted elsewhere: written back as a new activity
};

struct ChangeStore {
    StoreAs how;
    ActivityRecord basis;  // for a rewrite: the stored record it must still find
};

// What became of one try to store or delete.
enum class Outcome { done, changed_elsewhere, deleted_elsewhere, failed };

Outcome outcome_of(const FileStatus& status) {
    if (status.ok()) return Outcome::done;
    if (status.changed_elsewhere()) return Outcome::changed_elsewhere;
    if (status.no_such_record()) return Outcome::deleted_elsewhere;
    return Outcome::failed;
}

// Reads the stored record with the working record's key into `record`; false
// when there is none. A failed read ends the program. `record` may be the
// working record itself.
bool read_stored(App& app, ActivityRecord& record) {
    const FileStatus status = app.data_file.read_by_key(app.record.key_text(), record);
    check_file_status(status, app.data_file_name, "read by key");
    return status.ok();
}

// The activity shown is no longer stored: Display mode goes on with the one
// that followed it, saying why.
void record_gone(App& app, DisplayVisit& visit) {
    show_message(app, kAlreadyDeleted);
    visit.stand(kAlreadyDeleted);
    visit.direction = Direction::forward;
}

// Display mode shows the activity next as it is stored now, or goes on when
// it is gone.
void show_as_stored(App& app, DisplayVisit& visit) {
    if (read_stored(app, app.record)) {
        visit.direction = Direction::stay;
    } else {
        record_gone(app, visit);
    }
}

// ---- Change mode -------------------------------------------------------------

FileStatus store_change(App& app, const ChangeStore& store) {
    if (store.how == StoreAs::added_again) return app.data_file.write_new(app.record);
    return app.data_file.rewrite(app.record, store.basis);
}

// Row 24 while the typed values are edited again: the Change mode line, and
// over it what the last try met, so that F10 and Esc are understood.
void show_change_line(App& app, StoreAs how) {
    show_mode_line(app);
    if (how == StoreAs::over_theirs) show_standing_message(app, kChangedElsewhere);
    if (how == StoreAs::added_again) show_standing_message(app, kDeletedElsewhere);
}

// The stored record is not the one shown. When it was changed, F10 next
// stores over the version stored now (so that a third program's change is
// caught again); when it is gone, F10 adds the activity again under its old
// record_key, or the next free one.
void meet_conflict(App& app, Outcome outcome, ChangeStore& store) {
    if (outcome == Outcome::changed_elsewhere && read_stored(app, store.basis)) {
        store.how = StoreAs::over_theirs;
        show_message(app, kChangedElsewhere);
    } else {
        store.how = StoreAs::added_again;
        show_message(app, kDeletedElsewhere);
    }
}

enum class AfterTry { stored, edit_again, give_up };

// Stores the typed values. After a write error F10 tries again, Esc gives the
// change up and any other key goes back into the form.
AfterTry store_typed_values(App& app, ChangeStore& store) {
    for (;;) {
        const Outcome outcome = outcome_of(store_change(app, store));
        if (outcome == Outcome::done) return AfterTry::stored;
        if (outcome != Outcome::failed) {
            meet_conflict(app, outcome, store);
            return AfterTry::edit_again;
        }
        const int key = show_write_error(app);
        if (key == keys::kEsc) return AfterTry::give_up;
        if (key != keys::kF10) {
            show_change_line(app, store.how);
            return AfterTry::edit_again;
        }
    }
}

// Nothing is written. What Display mode shows next depends on what the last
// try met.
void give_up_change(App& app, DisplayVisit& visit, StoreAs how) {
    switch (how) {
        case StoreAs::change:
            // With stay the record would be shown again as edited, so it is
            // read back as stored.
            if (visit.direction == Direction::stay) show_as_stored(app, visit);
            break;
        case StoreAs::over_theirs:  // Esc shows theirs
            show_as_stored(app, visit);
            break;
        case StoreAs::added_again:  // the change goes with the record
            visit.direction = Direction::forward;
            break;
    }
}

// ---- Delete mode -------------------------------------------------------------

// Waits until F10 (true) or Esc (false).
bool delete_confirmed(App& app) {
    for (;;) {
        const DisplayKey key = wait_for_display_key(app);
        if (key.is_esc()) return false;
        if (key.is(keys::kF10)) return true;
    }
}

// A delete refused because the stored record is not the one shown.
void refuse_delete(App& app, DisplayVisit& visit, Outcome outcome) {
    if (outcome == Outcome::changed_elsewhere && read_stored(app, app.record)) {
        // Not deleted: the activity is shown as it now stands.
        show_message(app, kChangedNotDeleted);
        visit.stand(kChangedNotDeleted);
        visit.direction = Direction::stay;
    } else {
        record_gone(app, visit);
    }
}

}  // namespace

void change_activity(App& app, DisplayVisit& visit) {
    app.form_mode = FormMode::change;
    show_mode_line(app);
    ChangeStore store{StoreAs::change, visit.as_read};
    for (;;) {
        if (edit_activity_fields(app) != keys::kF10) {
            give_up_change(app, visit, store.how);
            return;
        }
        tidy_changed_activity(app.record);
        switch (store_typed_values(app, store)) {
            case AfterTry::stored:
                // Display mode shows the record as stored and keeps it as read.
                visit.direction = Direction::stay;
                return;
            case AfterTry::give_up:
                give_up_change(app, visit, store.how);
                return;
            case AfterTry::edit_again:
                break;
        }
    }
}

void delete_activity(App& app, DisplayVisit& visit) {
    app.form_mode = FormMode::delete_record;
    show_mode_line(app);
    bool confirmed = delete_confirmed(app);
    while (confirmed) {
        const Outcome outcome = outcome_of(app.data_file.delete_record(app.record, visit.as_read));
        if (outcome == Outcome::done) {
            visit.direction = Direction::forward;
            return;
        }
        if (outcome != Outcome::failed) {
            refuse_delete(app, visit, outcome);
            return;
        }
        // Nothing was deleted. F10 tries again, Esc leaves Delete mode as Esc
        // does there, any other key goes back to Delete mode's wait.
        const int key = show_write_error(app);
        if (key == keys::kEsc) return;
        if (key != keys::kF10) {
            show_mode_line(app);
            confirmed = delete_confirmed(app);
        }
    }
}

}  // namespace orviks
