// orviks --daily-report MM/DD/YY [DATAFILE]: the daily activity report
// printed without the screen, silent on success, so that it can run from
// cron beside a running screen program.
#include <cstdio>
#include <cstring>

#include "main/app.h"
#include "main/batch_commands.h"
#include "reports/report_outcome.h"

namespace orviks {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digit_value(const std::string& text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// The same dates as the report date entry of the screen: MM 01-12, DD 01-31,
// YY 00-99. A day past the end of its month is moved by the report itself.
bool is_report_date(const std::string& text) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!is_digit(text[i])) return false;
    const int mm = two_digit_value(text, 0);
    const int dd = two_digit_value(text, 3);
    return mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31;
}

}  // namespace

int run_daily_report_command(const std::string& date_text, const std::string& data_file) {
    if (!is_report_date(date_text)) {
        std::fprintf(stderr,
                     "orviks: --daily-report: \"%s\" is not a date MM/DD/YY (MM 01-12, DD 01-31, YY 00-99)\n",
                     date_text.c_str());
        return 2;
    }
    if (data_file.empty() || data_file.size() > static_cast<size_t>(kDataFileNameLength)) {
        std::fprintf(stderr, "orviks: --daily-report: data file name must be 1 to 40 characters: %s\n",
                     data_file.c_str());
        return 2;
    }
    char report_date[8];
    std::memcpy(report_date, date_text.data(), sizeof report_date);
    const ReportOutcome outcome = ORVRP1(report_date, data_file, PrinterUse::batch);
    if (!outcome.printed()) {
        std::fprintf(stderr, "orviks: %s\n", outcome.message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace orviks
