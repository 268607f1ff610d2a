// The system clock in local time.
#include "base/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "base/text.h"

namespace orviks {

std::string SystemClock::today_yymmdd() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // tm_year counts from 1900 and tm_mon from 0: March 2024 is 124 and 2, giving 24 and 03.
    std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string SystemClock::time_of_day_hhmmsshh() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[16];
    // All parts come from one clock reading, so seconds and hundredths belong together.
    // Microseconds are cut, not rounded: 999999 gives 99, never 100.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(now.tv_usec / 10000));
    return text;
}

CalendarDate today_date(const Clock& clock) {
    const std::string yymmdd = clock.today_yymmdd();
    const std::string_view digits(yymmdd);
    // CalendarDate takes month, day, year, so 240315 gives {3, 15, 24}.
    return {two_digit_value(digits.substr(2, 2)), two_digit_value(digits.substr(4, 2)),
            two_digit_value(digits.substr(0, 2))};
}

}  // namespace orviks
