// The entry points of the two report programs, and what a report call tells
// its caller. The reports never touch the screen: the caller decides how a
// failure is shown (a message on row 24, or standard error and an exit status).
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
    enum class Kind { printed, printer_failed, data_file_failed, interrupted };
    Kind kind = Kind::printed;
    std::string message;  // what failed, naming the printer or the data file
    bool printed() const { return kind == Kind::printed; }
};

// The calendar of one month, report_month being MM/YY. A PRN file that
// reaches open_data_file (the data file the caller has open), or one of its
// companion files, is refused; an empty name protects nothing.
ReportOutcome ORVCAL(const char (&report_month)[5], PrinterUse use, const std::string& open_data_file);

// The daily activity report of report_date (MM/DD/YY) from the data file
// named exactly by data_file_name, which a PRN file may not reach either.
// The date may be corrected in place (a day past the end of its month).
ReportOutcome ORVRP1(char (&report_date)[8], const std::string& data_file_name, PrinterUse use);

}  // namespace orviks
