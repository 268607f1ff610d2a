// orviks --daily-report [DATE] [DATAFILE]: the daily activity report printed
// without the screen, silent on success (but for a date moved to its month's
// last day), so that it can run from cron beside a running screen program.
#include <cstdio>
#include <memory>

#include "activity/store.h"
#include "base/dates.h"
#include "cli/batch_commands.h"
#include "reports/daily_report.h"
#include "reports/printer.h"

namespace orviks {

namespace {

// The report date: today when none is given; a day past the end of its month
// is the month's last day, as on the screen, and a note says so. False, with
// a message, for a text that is no date.
bool report_date(const std::string& date_text, const Clock& clock, CalendarDate& date) {
    if (date_text.empty()) {
        date = today_date(clock);
        return true;
    }
    DateForm form = DateForm::slashes;
    if (!read_date_argument(date_text, date, form)) {
        std::fprintf(stderr, "orviks: %s: not a date (MM/DD/YY, or YYYY-MM-DD of %d-%d)\n", date_text.c_str(),
                     kFirstFullYear, kLastFullYear);
        return false;
    }
    if (clamp_to_month_end(date))
        std::fprintf(stderr, "orviks: %s taken as %s\n", date_text.c_str(), date_text_in(date, form).c_str());
    return true;
}

}  // namespace

int run_daily_report_command(const std::string& date_text, const std::string& data_file, const Clock& clock) {
    CalendarDate date;
    if (!report_date(date_text, clock, date)) return 2;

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
