// What a report tells its caller. The reports never touch the screen: the
// caller decides how a failure is shown (a message on row 24, or standard
// error and an exit status).
#pragma once

#include <string>

namespace orviks {

// Where a report runs: in the full-screen program a printer of "-" (standard
// output) is a failure and a printer command's own output is discarded; in a
// batch command both are allowed.
enum class PrinterUse { full_screen, batch };

// A report ended by a termination request says so (interrupted): the caller
// then ends as the signal asks, at its next key read at the latest.
struct ReportOutcome {
    enum class Kind { printed, bad_date, data_file_failed, printer_failed, interrupted };
    Kind kind = Kind::printed;
    std::string message;  // what failed, naming the date, the data file or the printer
    // A printer failure in few words ("the command exited with status 1");
    // empty where the message is already brief.
    std::string brief;
    bool printed() const { return kind == Kind::printed; }
    // What failed, as a place with little room shows it.
    const std::string& brief_reason() const { return brief.empty() ? message : brief; }
};

}  // namespace orviks
