// The two report programs as the screens call them, with the report date and
// month the screens entered: ORVRP1 prints the daily activity report from the
// data file (opened for reading only, never created), ORVCAL the month
// calendar. Each opens and closes what it uses and keeps nothing between
// calls; the printer is the one PRN names.
#pragma once

#include <string>

#include "reports/daily_report.h"
#include "reports/report_outcome.h"

namespace orviks {

// The daily activity report of report_date (MM/DD/YY) from the data file
// named exactly by data_file_name, which a PRN file may not reach either.
// A day past the end of its month is corrected in place to the month's last.
// `progress`, when given, hears how far the report is.
ReportOutcome ORVRP1(char (&report_date)[8], const std::string& data_file_name, PrinterUse use,
                     const ReportProgress& progress = {});

// The calendar of report_month (MM/YY). A PRN file that reaches
// open_data_file (the data file the caller has open), or one of its companion
// files, is refused; an empty name protects nothing.
ReportOutcome ORVCAL(const char (&report_month)[5], PrinterUse use, const std::string& open_data_file);

}  // namespace orviks
