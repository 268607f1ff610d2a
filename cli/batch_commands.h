// The commands of the ORVIKS command line that run without the screen. Each
// returns the program's exit status: 0 success, 1 a data file, record file or
// printer failure, 2 a bad command line (a malformed date or month). Messages
// go to standard error as "orviks: NAME: reason"; a summary, where a command
// has one, to standard output.
#pragma once

#include <string>

#include "base/clock.h"
#include "cli/command_line.h"

namespace orviks {

// orviks --import RECORDFILE [DATAFILE]
int run_import_command(const std::string& record_file, const std::string& data_file);
// orviks --export RECORDFILE [DATAFILE]
int run_export_command(const std::string& record_file, const std::string& data_file);
// orviks --calendar [MONTH]: an empty month_text is the clock's month.
int run_calendar_command(const std::string& month_text, const Clock& clock);
// orviks --daily-report [DATE] [DATAFILE]: an empty date_text is the clock's
// today. A day past the end of its month is the month's last day, and the
// command says so on standard error.
int run_daily_report_command(const std::string& date_text, const std::string& data_file, const Clock& clock);
// orviks --export-ics FILE [--assignee NAME] [--from DATE] [--ics-dates N]
// [DATAFILE], parsed: FILE in command.argument, the options in command.options.
int run_export_ics_command(const CommandLine& command, const Clock& clock);

}  // namespace orviks
