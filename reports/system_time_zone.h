// The system's time zone as a calendar names it: a plain zone name of the
// time zone database ("Europe/Berlin"), looked up in libical's zone data.
#pragma once

#include <libical/ical.h>

#include <string>

namespace orviks {

// The TZ variable when it is set (a leading ':' and a zoneinfo directory in
// front taken away; an empty one is UTC), else the zone /etc/localtime links
// to, else the name in /etc/timezone, else UTC.
std::string system_time_zone_name();

// How the appointment times of a calendar are written.
struct CalendarZone {
    enum class Kind {
        named,     // local times with TZID, the zone's VTIMEZONE in the calendar
        utc,       // times in UTC
        floating,  // local times of no zone, where the name is not a zone libical knows
    };
    Kind kind = Kind::floating;
    std::string name;
    icaltimezone* zone = nullptr;  // libical's own (named and utc), kept for the whole run
};

CalendarZone calendar_zone_named(const std::string& name);

}  // namespace orviks
