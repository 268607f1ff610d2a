// The ORVIKS command line:
//   orviks [DATAFILE]                              the full-screen program
//   orviks --daily-report [DATE] [DATAFILE]        the daily activity report, no screen
//   orviks --calendar [MONTH]                      the month calendar, no screen
//   orviks --import RECORDFILE [DATAFILE]          add the records of RECORDFILE
//   orviks --export RECORDFILE [DATAFILE]          write every record to RECORDFILE
//   orviks --export-ics FILE [--assignee NAME] [--from DATE] [--ics-dates N] [DATAFILE]
//                                                  write the activities as an iCalendar file
//   orviks -h | --help | -V | --version
// in the GNU forms: an option's value follows it as the next argument or
// after '=' (--daily-report=03/14/89), and "--" ends the options.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

namespace orviks {

inline constexpr const char* kDefaultDataFileName = "ORVIKS.DAT";

struct CommandLine {
    enum class Kind { screen, daily_report, calendar, import, export_records, export_calendar, help, version, error };
    Kind kind = Kind::screen;
    std::string data_file = kDefaultDataFileName;
    // The value of the command's option: the date, the month or the record
    // file. Empty for a date or a month not given (today, this month).
    std::string argument;
    // The values of the command's further options, by option name
    // ("--from" -> "2026-01-05"); an option not given has none.
    std::map<std::string, std::string> options;
    std::string error;  // for Kind::error: "NAME: reason", without the program's name
};

// How the option that names a command takes its value.
enum class ValueUse {
    none,      // --help: none; --help=x is refused
    required,  // --import RECORDFILE: the next argument as it is (--export - is
               // standard output), or the text after '='
    date,      // --daily-report [DATE], --calendar [MONTH]: the first operand when
               // it looks like a date (looks_like_date_argument), or the text
               // after '='; any other operand is the data file
};

// A further option of a command, with a value: NAME VALUE or NAME=VALUE.
// The value is the next argument as it is; an empty one, or the option given
// twice, is refused.
struct OptionForm {
    const char* name;        // "--from"
    const char* value_name;  // "DATE", for the messages
};

// One command of the command line: the option that names it, which must be
// the first argument, and what may follow it. Options of the command come
// anywhere after it, before "--"; the other arguments are its operands: the
// date or month (ValueUse::date) and then the data file.
struct CommandForm {
    const char* name;   // "--daily-report"
    char short_name;    // 'h' for -h; 0 for none
    CommandLine::Kind kind;
    ValueUse value;
    const char* value_name;  // "DATE", "RECORDFILE"; nullptr with ValueUse::none
    bool takes_data_file;
    std::span<const OptionForm> options;
};

// The commands of ORVIKS.
std::span<const CommandForm> command_forms();

// Reads the arguments after the program name with the commands of ORVIKS.
// Without a command option first, the arguments joined by one blank are the
// data file name of the full-screen program (ORVIKS.DAT when there are none);
// an argument beginning with '-' is an option there too, so a data file name
// beginning with '-' needs "--" or "./" before it. A name of any length is
// taken whole.
CommandLine parse_command_line(const std::vector<std::string>& arguments);
// The same with another table of commands.
CommandLine parse_command_line(std::span<const CommandForm> forms, const std::vector<std::string>& arguments);

// The text of --help.
std::string usage_text();

// Runs a parsed command that needs no screen (everything but Kind::screen) and
// returns the exit status.
int run_batch_command(const CommandLine& command);

}  // namespace orviks
