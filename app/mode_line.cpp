// The mode lines of the activity form, and the key wait of the screens.
#include "app/mode_line.h"

#include "app/screen_operations.h"

namespace orviks {

namespace {

// Looks up the two texts that belong to app.form_mode and writes them on row 24. Callers set
// app.form_mode first, and show a message meant for the same row afterwards, since the row is
// blanked here.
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

const ModeLine& mode_line_of(FormMode mode) {
    switch (mode) {
        case FormMode::add: return kAddModeLine;
        case FormMode::change: return kChangeModeLine;
        case FormMode::display: return kDisplayModeLine;
        case FormMode::delete_record: return kDeleteModeLine;
    }
    // Reached only by a value outside the four enumerators.
    return kDisplayModeLine;
}

}  // namespace

void show_mode_line(App& app) {
    const ModeLine& line = mode_line_of(app.form_mode);
    // The help texts differ in length: without blanking, the end of the Display help would remain
    // behind the shorter Change help.
    clear_message_line(app);
    show_field(app, line.name_descriptor, line.name);
    show_field(app, line.help_descriptor, line.help);
}

// After a 0 the caller must call again at once, as wait_for_display_key does, or the scan code
// would be taken for an ordinary key.
int read_key(App& app) { return app.console.read_key(); }

}  // namespace orviks
