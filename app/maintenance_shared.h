// What the maintenance modes share between Add and Display mode
// (maintenance.cpp) and the Change and Delete modes entered from Display mode
// (change_delete.cpp): the messages on row 24, the write error and its wait,
// the keys of Display and Delete mode and the state
// of one visit to Display mode.
#pragma once

#include "app/app.h"
#include "screen/keys.h"

namespace orviks {

// A message on row 24: the descriptor it is shown with when it happens, and
// the same without the bell for showing it again over the next mode line.
struct Message {
    const char* descriptor;
    const char* standing_descriptor;
    const char* text;
};

inline constexpr Message kRecordAdded = {"2402231001", "2402231000", " Record has been added "};
inline constexpr Message kNoFurtherRecords = {"2402201001", "2402201000", " No Further Records "};
inline constexpr Message kNoPreviousRecords = {"2402211001", "2402211000", " No Previous Records "};
// What a change or a delete met when another program had been at the record.
inline constexpr Message kChangedElsewhere = {"2402561001", "2402561000",
                                              " Changed elsewhere - F10 stores yours, Esc shows theirs "};
inline constexpr Message kDeletedElsewhere = {"2402531001", "2402531000",
                                              " Deleted elsewhere - F10 adds it again, Esc drops it "};
inline constexpr Message kChangedNotDeleted = {"2402331001", "2402331000", " Changed elsewhere - not deleted "};
inline constexpr Message kAlreadyDeleted = {"2402271001", "2402271000", " Already deleted elsewhere "};

// Shows a message at its moment, with its bell.
void show_message(App& app, const Message& message);
// Shows it again, without the bell, over the mode line that followed it.
void show_standing_message(App& app, const Message& message);

// Shows " Write Error on disk - Press return " over row 24 and waits for one
// key in the one-character field at column 40; returns the key.
int show_write_error(App& app);


// One key of Display and Delete mode: an extended key by its scan code; of
// the ordinary keys only Tab, '-', Esc and Enter count.
struct DisplayKey {
    bool extended;
    int code;
    bool is(int scan_code) const { return extended && code == scan_code; }
    bool is_esc() const { return !extended && code == keys::kEsc; }
};

DisplayKey wait_for_display_key(App& app);

// One visit to Display mode.
struct DisplayVisit {
    Direction direction;
    // The record as Display mode last showed it, as read or as stored: a
    // rewrite or delete acts only while the stored record is still this one.
    ActivityRecord as_read{};
    // A message to be seen over the mode line of the next record shown.
    const Message* standing = nullptr;

    // A message not yet seen is not replaced by a later one.
    void stand(const Message& message) {
        if (standing == nullptr) standing = &message;
    }
};

// Change mode on the activity shown; sets the visit's direction to stay once
// the change is stored.
void change_activity(App& app, DisplayVisit& visit);
// Delete mode on the activity shown: F10 deletes it (direction forward), Esc
// leaves it.
void delete_activity(App& app, DisplayVisit& visit);

}  // namespace orviks
