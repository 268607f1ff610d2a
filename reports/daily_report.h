// The daily activity report of one date: every activity of the store is read
// from one snapshot and selected (today's entries and reminders), the entries
// are sorted, and only then is the first line printed, so that a data file
// failure prints nothing.
#pragma once

#include "activity/store.h"
#include "base/dates.h"
#include "reports/line_sink.h"
#include "reports/report_outcome.h"

namespace orviks {

// `date` must be a real date (clamp_to_month_end). A termination request
// stops the reading and the printing: the outcome then says interrupted.
ReportOutcome print_daily_report(CalendarDate date, ActivityStore& store, LineSink& sink);

}  // namespace orviks
