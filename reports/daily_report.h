// The daily activity report of one date: every activity of the store is read
// from one snapshot and selected (today's entries and reminders), the entries
// are sorted, and only then is the first line printed, so that a data file
// failure prints nothing.
#pragma once

#include <functional>

#include "activity/store.h"
#include "base/dates.h"
#include "reports/line_sink.h"
#include "reports/report_outcome.h"

namespace orviks {

// How far a report is, 0 to 100, told as it rises (a few hundred times at
// most), on the thread that runs the report.
using ReportProgress = std::function<void(int percent)>;

// `date` must be a real date (clamp_to_month_end). A termination request
// stops the reading and the printing: the outcome then says interrupted.
// The entries wait for the printing in memory, or, past one run of them,
// in the sort work file (in TMPDIR, or /tmp); one that cannot be written
// prints nothing and fails as the printer does.
ReportOutcome print_daily_report(CalendarDate date, ActivityStore& store, LineSink& sink,
                                 const ReportProgress& progress = {});

}  // namespace orviks
