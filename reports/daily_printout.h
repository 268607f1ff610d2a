// The printing of the daily activity report from its sorted entries: the
// page headings, the reminder banner, the detail lines of each entry, the
// breaks with their totals lines and the 55-line page rule. It prints to a
// LineSink, so that it runs the same against the printer and in tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "reports/daily_selection.h"
#include "reports/line_sink.h"
#include "reports/schedule.h"

namespace orviks {

// Prints the report of report_date from a sorted selection; every field
// prints with its control bytes as blanks. The lines are made on a thread
// of the report's own and sent to the sink, and `printed` (when given)
// hears now and then how many entries are printed, on the calling thread.
// Returns false when the sink failed, when the sort work file could not be
// read, or when termination was requested; nothing more is sent then.
bool print_selection(const DailySelection& selection, CalendarDate report_date, LineSink& sink,
                     const std::function<void(size_t)>& printed = {});

}  // namespace orviks
