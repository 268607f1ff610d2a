// The calendar export from a store to a file: the identifier, the records of
// the assignee, the period and the zone, then the calendar event by event.
#include "reports/calendar_export.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "activity/output_file.h"
#include "base/cp437.h"
#include "base/file_descriptor.h"
#include "base/random_identifier.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/write_signals.h"

namespace orviks {

namespace {

CalendarExportOutcome failed(const std::string& message) {
    CalendarExportOutcome outcome;
    outcome.message = message;
    return outcome;
}

// What the export reads from the data file: its schedule identifier and the
// records of the assignee (every record without one), from one snapshot.
struct DataFileContents {
    std::string identifier;  // empty when the file has none yet
    std::vector<ActivityRecord> records;
    bool assigned = false;   // whether any record is the assignee's
};

FileStatus read_data_file(ActivityStore& store, const std::string& data_file,
                          const std::optional<std::string>& assignee, DataFileContents& contents) {
    // A name that the code page cannot hold is no one's.
    const std::optional<std::string> name = assignee ? utf8_to_cp437(*assignee) : std::nullopt;
    const std::string_view wanted = name ? without_trailing_blanks(*name) : std::string_view();
    FileStatus status = store.open(data_file, OpenMode::read_only);
    if (status.ok()) status = store.read_schedule_identifier(contents.identifier);
    if (status.ok()) {
        status = store.for_each_record([&](const ActivityRecord& record) {
            if (!assignee ||
                (name && without_trailing_blanks({record.assigned_to, sizeof record.assigned_to}) == wanted))
                contents.records.push_back(record);
            return true;
        });
    }
    store.close();
    contents.assigned = !contents.records.empty();
    return status;
}

// Keeps a new identifier in a data file that has none (or takes the one
// another program kept meanwhile). Empty with `message` set on a failure.
std::string keep_new_identifier(ActivityStore& store, const std::string& data_file, std::string& message) {
    FileStatus status = store.open(data_file, OpenMode::read_write_existing);
    if (!status.ok()) {
        message = describe_failure(data_file, status) +
                  " (the first calendar export of a data file keeps an identifier in it, so that "
                  "calendars know its activities again; run it once where the file can be written)";
        return {};
    }
    std::string identifier = new_random_uuid();
    status = store.keep_schedule_identifier(identifier);
    store.close();
    if (status.ok()) return identifier;
    message = describe_failure(data_file, status);
    return {};
}

CalendarDate today(const Clock& clock) {
    const std::string yymmdd = clock.today_yymmdd();
    CalendarDate date{two_digit_value(yymmdd.substr(2, 2)), two_digit_value(yymmdd.substr(4, 2)),
                      two_digit_value(yymmdd.substr(0, 2))};
    if (!kMonthRange.holds(date.mm) || !kDayRange.holds(date.dd) || !kYearRange.holds(date.yy)) return {1, 1, 88};
    clamp_to_month_end(date);
    return date;
}

// The clock's local date and time of day as a moment.
std::time_t now_by(const Clock& clock) {
    const CalendarDate date = today(clock);
    const std::string time = clock.time_of_day_hhmmsshh();
    std::tm local{};
    local.tm_year = full_year(date.yy) - 1900;
    local.tm_mon = date.mm - 1;
    local.tm_mday = date.dd;
    local.tm_hour = std::max(0, two_digit_value(time.substr(0, 2)));
    local.tm_min = std::max(0, two_digit_value(time.substr(2, 2)));
    local.tm_sec = std::max(0, two_digit_value(time.substr(4, 2)));
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::string title_of(const std::optional<std::string>& assignee) {
    if (!assignee) return "ORVIKS";
    return "ORVIKS: " + std::string(without_trailing_blanks(*assignee));
}

}  // namespace

CalendarExportOutcome export_calendar(const CalendarExportRequest& request, ActivityStore& store,
                                      const Clock& clock) {
    if (request.target.empty()) return failed("the calendar file name is empty; nothing exported");
    OutputFile output(request.target, request.data_file);
    std::string message;
    if (!output.prepare(message)) return failed(message);

    DataFileContents contents;
    const FileStatus read = read_data_file(store, request.data_file, request.assignee, contents);
    if (!read.ok()) return failed(describe_failure(request.data_file, read));
    CalendarSettings settings;
    settings.identifier =
        contents.identifier.empty() ? keep_new_identifier(store, request.data_file, message) : contents.identifier;
    if (settings.identifier.empty()) return failed(message);

    CalendarExportOutcome outcome;
    outcome.from = request.from ? *request.from : today(clock);
    outcome.assignee_unknown = request.assignee && !contents.assigned;
    settings.from = outcome.from;
    settings.date_list_days = request.date_list_days;
    settings.zone = calendar_zone_named(system_time_zone_name());
    settings.stamp = now_by(clock);
    settings.title = title_of(request.assignee);

    const WriteSignalsAsErrors write_signals_as_errors;
    if (!output.open(message)) return failed(message);
    int error = 0;
    const bool written = write_calendar(
        contents.records, settings,
        [&](std::string_view part) { return write_all_bytes(output.fd(), part.data(), part.size(), error); },
        outcome.count);
    if (!written) return failed(output.shown_name() + ": cannot be written: " + system_error_text(error));
    if (!output.commit(message)) return failed(message);
    if (settings.zone.kind == CalendarZone::Kind::floating && outcome.count.with_time_of_day)
        outcome.zone_note = "the time zone \"" + settings.zone.name +
                            "\" is not one the calendar knows: appointment times are written as local "
                            "times of no zone";
    outcome.ok = true;
    return outcome;
}

}  // namespace orviks
