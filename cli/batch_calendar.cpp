// orviks --calendar [MONTH]: the month calendar printed without the screen.
#include <cstdio>

#include "base/dates.h"
#include "cli/batch_commands.h"
#include "reports/month_calendar.h"
#include "reports/printer.h"

namespace orviks {

int run_calendar_command(const std::string& month_text, const Clock& clock) {
    int mm = 0, yy = 0;
    if (month_text.empty()) {
        const CalendarDate today = today_date(clock);
        mm = today.mm;
        yy = today.yy;
    } else if (!read_month_argument(month_text, mm, yy)) {
        std::fprintf(stderr, "orviks: %s: not a month (MM/YY, or YYYY-MM of %d-%d)\n", month_text.c_str(),
                     kFirstFullYear, kLastFullYear);
        return 2;
    }
    // No data file is open here: the printer protects none.
    const ReportOutcome outcome = print_on_printer(
        PrinterUse::batch, "", [&](LineSink& printer) { return print_month_calendar(mm, yy, printer); });
    if (!outcome.printed()) {
        std::fprintf(stderr, "orviks: %s\n", outcome.message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace orviks
