// orviks --export-ics FILE [--assignee NAME] [--from MM/DD/YY] [--ics-dates N]
// [DATAFILE]: the activities as an iCalendar file, with a one-line summary
// (on standard error when the calendar goes to standard output) and notes on
// standard error. Its options are read here, in the forms "--from DATE" and
// "--from=DATE"; "--" ends them.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

struct IcsArguments {
    CalendarExportRequest request;
    std::string error;  // a bad command line: the one-line message
};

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

// The value of an option: after "=" in the same argument, or the next one.
bool take_value(const std::vector<std::string>& arguments, size_t& i, const std::string& option,
                std::optional<std::string> inline_value, std::string& value, std::string& error) {
    if (inline_value) {
        value = *inline_value;
        return true;
    }
    if (i + 1 >= arguments.size()) {
        error = option + ": missing " +
                (option == "--from" ? "MM/DD/YY" : option == "--assignee" ? "NAME" : "N") + " (see orviks --help)";
        return false;
    }
    value = arguments[++i];
    return true;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

IcsArguments parse_ics_arguments(const std::string& target, const std::vector<std::string>& arguments) {
    IcsArguments parsed;
    CalendarExportRequest& request = parsed.request;
    request.target = target;
    std::optional<std::string> data_file;
    std::vector<std::string> seen;
    bool options_ended = false;
    for (size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        if (options_ended || argument.rfind("--", 0) != 0) {
            if (data_file) {
                parsed.error = std::string(kCommand) + ": unexpected argument: " + argument + " (see orviks --help)";
                break;
            }
            data_file = argument;
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        const std::optional<std::string> inline_value =
            equals == std::string::npos ? std::nullopt : std::optional<std::string>(argument.substr(equals + 1));
        if (option != "--assignee" && option != "--from" && option != "--ics-dates") {
            parsed.error = std::string(kCommand) + ": unknown option: " + argument + " (see orviks --help)";
            break;
        }
        for (const std::string& earlier : seen)
            if (earlier == option) parsed.error = option + ": given twice";
        if (!parsed.error.empty()) break;
        seen.push_back(option);
        std::string value;
        if (!take_value(arguments, i, option, inline_value, value, parsed.error)) break;
        if (option == "--assignee") {
            request.assignee = value;
        } else if (option == "--from") {
            CalendarDate from;
            if (!parse_date_text(value, from)) {
                parsed.error = "--from: " + quoted(value) + " is not a date MM/DD/YY (MM 01-12, DD 01-31, YY 00-99)";
                break;
            }
            // A day past the end of its month is the month's last day, as for the daily report.
            clamp_to_month_end(from);
            request.from = from;
        } else if (!parse_day_count(value, request.date_list_days)) {
            parsed.error = "--ics-dates: " + quoted(value) + " is not a number of days from 1 to " +
                           std::to_string(kLongestDateList);
        }
    }
    if (parsed.error.empty() && target.empty()) parsed.error = std::string(kCommand) + ": the calendar file name is empty";
    if (parsed.error.empty() && data_file && data_file->empty()) parsed.error = "empty data file name";
    request.data_file = data_file ? *data_file : kDefaultDataFileName;
    return parsed;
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

int run_export_ics_command(const std::string& target, const std::vector<std::string>& arguments) {
    const IcsArguments parsed = parse_ics_arguments(target, arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "orviks: %s\n", parsed.error.c_str());
        return 2;
    }
    const CalendarExportRequest& request = parsed.request;
    const std::unique_ptr<ActivityStore> store = make_store(request.data_file);
    const SystemClock clock;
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
