// The daily activity report: the selection over one snapshot of the store,
// then the printout.
#include "reports/daily_report.h"

#include <cassert>

#include "base/termination.h"
#include "reports/daily_printout.h"
#include "reports/daily_selection.h"

namespace orviks {

namespace {

ReportOutcome failure(ReportOutcome::Kind kind, std::string message) {
    ReportOutcome outcome;
    outcome.kind = termination_requested() ? ReportOutcome::Kind::interrupted : kind;
    outcome.message = std::move(message);
    return outcome;
}

}  // namespace

ReportOutcome print_daily_report(CalendarDate date, ActivityStore& store, LineSink& sink) {
    assert(date.dd >= 1 && date.dd <= days_in_month(date.mm, date.yy));
    DailySelector selector(date);
    const FileStatus status = store.for_each_record([&selector](const ActivityRecord& record) {
        if (termination_requested()) return false;
        selector.add(record);
        return true;
    });
    if (status.failed())
        return failure(ReportOutcome::Kind::data_file_failed, describe_failure(store.file_name(), status));
    if (termination_requested()) return failure(ReportOutcome::Kind::interrupted, "no report printed");
    const DailySelection selection = selector.take_sorted();
    if (!print_selection(selection, date, sink))
        return failure(ReportOutcome::Kind::printer_failed, "the report could not be sent");
    return {};
}

}  // namespace orviks
