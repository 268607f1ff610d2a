// The ORVIKS command line:
//   orviks [DATAFILE]                           the full-screen program
//   orviks --daily-report MM/DD/YY [DATAFILE]   the daily activity report, no screen
//   orviks --calendar MM/YY                     the month calendar, no screen
//   orviks --import RECORDFILE [DATAFILE]       add the records of RECORDFILE
//   orviks --export RECORDFILE [DATAFILE]       write every record to RECORDFILE
//   orviks --export-ics FILE [OPTIONS] [DATAFILE]  write the activities as a calendar
//   orviks --help | --version
#pragma once

#include <string>
#include <vector>

namespace orviks {

inline constexpr const char* kDefaultDataFileName = "ORVIKS.DAT";

struct CommandLine {
    enum class Kind { screen, daily_report, calendar, import, export_records, export_calendar, help, version, error };
    Kind kind = Kind::screen;
    std::string data_file = kDefaultDataFileName;
    std::string argument;  // the date, the month, the record file or the calendar file
    std::vector<std::string> command_arguments;  // after the argument, for a command that reads its own
    std::string error;     // for Kind::error: the one-line message
};

// Reads the arguments after the program name. Without a leading "--" option
// the arguments joined by one blank are the data file name; a name longer than
// 40 characters is an error, never cut.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The text of --help.
std::string usage_text();

// Runs a parsed command that needs no screen (everything but Kind::screen) and
// returns the exit status.
int run_batch_command(const CommandLine& command);

}  // namespace orviks
