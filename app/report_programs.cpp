// ORVRP1 and ORVCAL: the report programs' fixed-format entry, over the
// reports' typed entry points.
#include "app/report_programs.h"

#include <cstring>
#include <memory>

#include "activity/store.h"
#include "base/dates.h"
#include "reports/daily_report.h"
#include "reports/month_calendar.h"
#include "reports/printer.h"

namespace orviks {

namespace {

// Makes the outcome of a run that stops before anything is printed. The early returns of both
// programs go through here, so each also passes with_termination_noted.
ReportOutcome refused(ReportOutcome::Kind kind, std::string message) {
    ReportOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    return with_termination_noted(std::move(outcome));
}

}  // namespace

ReportOutcome ORVRP1(char (&report_date)[8], const std::string& data_file_name, PrinterUse use,
                     const ReportProgress& progress) {
    // The date field has no terminating null, so the view takes its length from the array.
    const std::string_view text(report_date, sizeof report_date);
    CalendarDate date;
    if (!parse_date_text(text, date))
        return refused(ReportOutcome::Kind::bad_date,
                       std::string(text) + ": not a date MM/DD/YY; no report printed");
    // A corrected day goes back into the caller's field: 04/31/24 leaves here as 04/30/24.
    if (clamp_to_month_end(date)) std::memcpy(report_date, date_text(date).data(), sizeof report_date);

    const std::unique_ptr<ActivityStore> store = make_store(data_file_name);
    // The data file is opened before the printer is asked for, so a file that cannot be read
    // returns without reaching print_on_printer.
    const FileStatus opened = store->open(data_file_name, OpenMode::read_only);
    if (!opened.ok())
        return refused(ReportOutcome::Kind::data_file_failed,
                       describe_failure(data_file_name, opened));
    // The callback borrows date and store by reference; both live until print_on_printer has
    // returned its outcome.
    return print_on_printer(use, data_file_name,
                            [&](LineSink& printer) { return print_daily_report(date, *store, printer, progress); });
}

ReportOutcome ORVCAL(const char (&report_month)[5], PrinterUse use, const std::string& open_data_file) {
    const std::string_view text(report_month, sizeof report_month);
    int mm = 0, yy = 0;
    if (!parse_month_text(text, mm, yy))
        return refused(ReportOutcome::Kind::bad_date,
                       std::string(text) + ": not a month MM/YY; no calendar printed");
    // No data file is opened here; its name is only handed on for the PRN check.
    return print_on_printer(use, open_data_file,
                            [&](LineSink& printer) { return print_month_calendar(mm, yy, printer); });
}

}  // namespace orviks
