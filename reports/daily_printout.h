// The printing of the daily activity report from its sorted entries: the
// page headings, the reminder banner, the detail lines of each entry, the
// breaks with their totals lines and the 55-line page rule. It prints to a
// LineSink, so that it runs the same against the printer and in tests.
#pragma once

#include <string_view>

#include "reports/daily_selection.h"
#include "reports/schedule.h"

namespace orviks {

// Where the printed lines go. Each returns false when the line or the page
// eject could not be sent; the printing stops then.
class LineSink {
public:
    virtual ~LineSink() = default;
    // The line (trailing blanks may be left off), then a line end.
    virtual bool write_line(std::string_view line) = 0;
    // Advances to a new page.
    virtual bool page_eject() = 0;
};

// Prints the report of report_date from a sorted selection; every field
// prints with its control bytes as blanks. Returns false when the sink
// failed, or when termination was requested; nothing more is sent then.
bool print_daily_report(const DailySelection& selection, CalendarDate report_date, LineSink& sink);

}  // namespace orviks
