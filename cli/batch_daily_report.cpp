// orviks --daily-report MM/DD/YY [DATAFILE]: the daily activity report
// printed without the screen, silent on success, so that it can run from
// cron beside a running screen program.
#include <cstdio>
#include <memory>

#include "activity/store.h"
#include "base/dates.h"
#include "cli/batch_commands.h"
#include "reports/daily_report.h"
#include "reports/printer.h"

namespace orviks {

int run_daily_report_command(const std::string& date_text, const std::string& data_file) {
    CalendarDate date;
    if (!parse_date_text(date_text, date)) {
        std::fprintf(stderr,
                     "orviks: --daily-report: \"%s\" is not a date MM/DD/YY (MM 01-12, DD 01-31, YY 00-99)\n",
                     date_text.c_str());
        return 2;
    }
    // A day past the end of its month is the month's last day, as on the screen.
    clamp_to_month_end(date);

    const std::unique_ptr<ActivityStore> store = make_store(data_file);
    const FileStatus opened = store->open(data_file, OpenMode::read_only);
    if (!opened.ok()) {
        std::fprintf(stderr, "orviks: %s\n", describe_failure(data_file, opened).c_str());
        return 1;
    }
    const ReportOutcome outcome = print_on_printer(
        PrinterUse::batch, data_file, [&](LineSink& printer) { return print_daily_report(date, *store, printer); });
    if (!outcome.printed()) {
        std::fprintf(stderr, "orviks: %s\n", outcome.message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace orviks
