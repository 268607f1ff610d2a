// The calendar of one month: a blank wall calendar with its title, weekday
// headings and a ruled cell for every day.
#pragma once

#include "reports/line_sink.h"
#include "reports/report_outcome.h"

namespace orviks {

// Month mm (1-12) of the two-digit year yy, ending with a page eject and an
// empty line.
ReportOutcome print_month_calendar(int mm, int yy, LineSink& sink);

}  // namespace orviks
