// The daily activity report: the selection over one snapshot of the store
// (the records read on this thread, selected on another), then the
// printout.
#include "reports/daily_report.h"

#include <algorithm>
#include <cassert>

#include "base/termination.h"
#include "reports/daily_printout.h"
#include "reports/daily_selection.h"

namespace orviks {

namespace {

// How often the reading tells how far it is, in records.
constexpr size_t kRecordsPerProgress = 4096;

ReportOutcome failure(ReportOutcome::Kind kind, std::string message) {
    ReportOutcome outcome;
    outcome.kind = termination_requested() ? ReportOutcome::Kind::interrupted : kind;
    outcome.message = std::move(message);
    return outcome;
}

}  // namespace

ReportOutcome print_daily_report(CalendarDate date, ActivityStore& store, LineSink& sink,
                                const ReportProgress& progress) {
    assert(date.dd >= 1 && date.dd <= days_in_month(date.mm, date.yy));
    // Progress: the reading is the first half, the printing the second.
    size_t records = 0, read = 0;
    int shown = -1;
    const auto tell = [&](int percent) {
        if (percent > shown) progress(shown = percent);
    };
    if (progress && !store.count_records(records).ok()) records = 0;
    if (progress) tell(0);

    DailySelector selector(date);
    SelectionThread selection_thread(selector);
    const FileStatus status = store.for_each_record([&](const ActivityRecord& record) {
        if (termination_requested() || !selection_thread.add(record)) return false;
        if (progress && records > 0 && ++read % kRecordsPerProgress == 0)
            tell(static_cast<int>(std::min(read, records) * 50 / records));
        return true;
    });
    if (status.failed())
        return failure(ReportOutcome::Kind::data_file_failed, describe_failure(store.file_name(), status));
    if (termination_requested()) return failure(ReportOutcome::Kind::interrupted, "no report printed");
    DailySelection selection(date);
    if (!selection_thread.finish() || !selector.take_sorted(selection))
        return failure(ReportOutcome::Kind::printer_failed, "no report printed: " + selector.failure());
    if (progress) tell(50);
    selection.read_once();
    const size_t entries = selection.size();
    const auto printed = [&](size_t count) { tell(50 + static_cast<int>(std::min(count, entries) * 50 / entries)); };
    if (!print_selection(selection, date, sink, progress ? std::function<void(size_t)>(printed) : nullptr))
        return failure(ReportOutcome::Kind::printer_failed, "the report could not be sent");
    if (progress) tell(100);
    return {};
}

}  // namespace orviks
