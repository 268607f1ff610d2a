// The system clock as the programs see it: today's date as YYMMDD and the time
// of day as HHMMSShh (hundredths of a second). The console provides it, so that
// tests can fix both.
#pragma once

#include <string>

#include "base/dates.h"

namespace orviks {

class Clock {
public:
    virtual ~Clock() = default;
    // Six digits YYMMDD, YY being the last two digits of the year.
    virtual std::string today_yymmdd() const = 0;
    // Eight digits HHMMSShh: hours 00-23, minutes, seconds, hundredths.
    virtual std::string time_of_day_hhmmsshh() const = 0;
};

// The real clock, read from the system in local time.
class SystemClock : public Clock {
public:
    std::string today_yymmdd() const override;
    std::string time_of_day_hhmmsshh() const override;
};

// Today's date as the clock gives it.
CalendarDate today_date(const Clock& clock);

}  // namespace orviks
