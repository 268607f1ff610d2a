// orviks --export-ics FILE [--assignee NAME] [--from DATE] [--ics-dates N]
// [DATAFILE]: the activities as an iCalendar file, with a one-line summary
// (on standard error when the calendar goes to standard output) and notes on
// standard error. The command line parser has read the options; their values
// are read here.
#include <cstdio>
#include <memory>
#include <string>

#include "activity/store.h"
#include "base/clock.h"
#include "base/dates.h"
#include "base/text.h"
#include "cli/batch_commands.h"
#include "cli/command_line.h"
#include "reports/calendar_export.h"

namespace orviks {

namespace {

constexpr const char* kCommand = "--export-ics";

// Reads N of --ics-dates: digits only, 1 to the longest date list.
bool parse_day_count(const std::string& text, int& days) {
    if (text.empty() || text.size() > 5) return false;
    days = 0;
    for (const char c : text) {
        if (!is_digit(c)) return false;
        days = days * 10 + (c - '0');
    }
    return days >= 1 && days <= kLongestDateList;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The request of a parsed command line; false, with the message, for a value
// an option cannot take.
bool read_request(const CommandLine& command, CalendarExportRequest& request, std::string& error) {
    request.target = command.argument;
    request.data_file = command.data_file;
    const auto option = [&](const char* name) -> const std::string* {
        const auto found = command.options.find(name);
        return found == command.options.end() ? nullptr : &found->second;
    };
    if (request.target.empty()) {
        error = std::string(kCommand) + ": the calendar file name is empty";
        return false;
    }
    if (const std::string* assignee = option("--assignee")) request.assignee = *assignee;
    if (const std::string* from_text = option("--from")) {
        CalendarDate from;
        DateForm form = DateForm::slashes;
        if (!read_date_argument(*from_text, from, form)) {
            error = *from_text + ": not a date (MM/DD/YY, or YYYY-MM-DD of " + std::to_string(kFirstFullYear) + "-" +
                    std::to_string(kLastFullYear) + ")";
            return false;
        }
        // A day past the end of its month is the month's last day, as for the
        // daily report, and a note says so.
        if (clamp_to_month_end(from))
            std::fprintf(stderr, "orviks: %s taken as %s\n", from_text->c_str(), date_text_in(from, form).c_str());
        request.from = from;
    }
    if (const std::string* days = option("--ics-dates")) {
        if (!parse_day_count(*days, request.date_list_days)) {
            error = "--ics-dates " + *days + ": not a number of days from 1 to " + std::to_string(kLongestDateList);
            return false;
        }
    }
    return true;
}

const char* activities_word(size_t count) { return count == 1 ? "activity" : "activities"; }

// The period the left-out activities were due on no day of.
std::string period_text(const CalendarExportRequest& request, const CalendarExportOutcome& outcome) {
    if (request.date_list_days > 0)
        return "in the " + std::to_string(request.date_list_days) + (request.date_list_days == 1 ? " day" : " days") +
               " from " + date_text(outcome.from);
    return "from " + date_text(outcome.from) + " to 12/31/87";
}

}  // namespace

int run_export_ics_command(const CommandLine& command, const Clock& clock) {
    CalendarExportRequest request;
    std::string error;
    if (!read_request(command, request, error)) {
        std::fprintf(stderr, "orviks: %s\n", error.c_str());
        return 2;
    }
    const std::unique_ptr<ActivityStore> store = make_store(request.data_file);
    const CalendarExportOutcome outcome = export_calendar(request, *store, clock);
    if (!outcome.ok) {
        std::fprintf(stderr, "orviks: %s\n", outcome.message.c_str());
        return 1;
    }
    // When the calendar went to standard output, it carries the calendar alone.
    const bool to_standard_output = request.target == "-";
    std::fflush(stdout);
    if (outcome.assignee_unknown)
        std::fprintf(stderr, "orviks: note: no activity in %s is assigned to %s; the calendar is empty\n",
                     request.data_file.c_str(), quoted(*request.assignee).c_str());
    if (!outcome.zone_note.empty()) std::fprintf(stderr, "orviks: note: %s\n", outcome.zone_note.c_str());
    std::string summary = "orviks: exported " + std::to_string(outcome.count.exported) + " " +
                          activities_word(outcome.count.exported) + " from " + request.data_file + " to " +
                          (to_standard_output ? "standard output" : request.target);
    if (outcome.count.left_out > 0)
        summary += " (" + std::to_string(outcome.count.left_out) + " left out: due on no day " +
                   period_text(request, outcome) + ")";
    std::fprintf(to_standard_output ? stderr : stdout, "%s\n", summary.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace orviks
