// orviks --calendar MM/YY: the month calendar printed without the screen.
#include <cstdio>
#include <cstring>

#include "main/batch_commands.h"
#include "reports/report_outcome.h"

namespace orviks {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The same months as the report month entry of the screen: MM 01-12, YY 00-99.
bool is_report_month(const std::string& text) {
    if (text.size() != 5 || text[2] != '/') return false;
    for (int i : {0, 1, 3, 4})
        if (!is_digit(text[i])) return false;
    int mm = (text[0] - '0') * 10 + (text[1] - '0');
    return mm >= 1 && mm <= 12;
}

}  // namespace

int run_calendar_command(const std::string& month_text) {
    if (!is_report_month(month_text)) {
        std::fprintf(stderr, "orviks: --calendar: \"%s\" is not a month MM/YY (MM 01-12, YY 00-99)\n",
                     month_text.c_str());
        return 2;
    }
    char report_month[5];
    std::memcpy(report_month, month_text.data(), sizeof report_month);
    ReportOutcome outcome = ORVCAL(report_month, PrinterUse::batch, /*open_data_file=*/"");
    if (!outcome.printed()) {
        std::fprintf(stderr, "orviks: %s\n", outcome.message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace orviks
