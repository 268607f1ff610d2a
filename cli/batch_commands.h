// The commands of the ORVIKS command line that run without the screen. Each
// returns the program's exit status: 0 success, 1 a data file, record file or
// printer failure, 2 a bad command line (a malformed date or month). Messages
// go to standard error; a summary, where a command has one, to standard output.
#pragma once

#include <string>
#include <vector>

namespace orviks {

// orviks --import RECORDFILE [DATAFILE]
int run_import_command(const std::string& record_file, const std::string& data_file);
// orviks --export RECORDFILE [DATAFILE]
int run_export_command(const std::string& record_file, const std::string& data_file);
// orviks --calendar MM/YY
int run_calendar_command(const std::string& month_text);
// orviks --daily-report MM/DD/YY [DATAFILE]
int run_daily_report_command(const std::string& date_text, const std::string& data_file);
// orviks --export-ics FILE [--assignee NAME] [--from MM/DD/YY] [--ics-dates N] [DATAFILE]:
// `arguments` are those after FILE, read by the command itself.
int run_export_ics_command(const std::string& target, const std::vector<std::string>& arguments);

}  // namespace orviks
