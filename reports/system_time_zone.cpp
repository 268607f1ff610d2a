// Finding the system's time zone by name and libical's data for it.
#include "reports/system_time_zone.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace orviks {

namespace {

constexpr const char* kUtc = "UTC";

// What follows the last "zoneinfo/" of a path, without the "posix/" or
// "right/" variants of the database in front; the path itself when it has
// no such part.
std::string zone_name_in_path(std::string path) {
    const size_t at = path.rfind("zoneinfo/");
    if (at != std::string::npos) path = path.substr(at + 9);
    for (const char* variant : {"posix/", "right/"})
        if (path.rfind(variant, 0) == 0) path = path.substr(std::string(variant).size());
    return path;
}

std::string link_target(const char* path) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path, target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
    target.resize(static_cast<size_t>(length));
    return target;
}

// A name of the zone database: letters, digits and "/_+-", no part "..".
bool is_zone_name(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
              c == '+' || c == '-'))
            return false;
    return true;
}

}  // namespace

std::string system_time_zone_name() {
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (!name.empty() && name.front() == ':') name.erase(0, 1);
        return name.empty() ? kUtc : zone_name_in_path(name);
    }
    const std::string linked = link_target("/etc/localtime");
    if (!linked.empty()) return zone_name_in_path(linked);
    std::ifstream file("/etc/timezone");
    std::string named;
    if (std::getline(file, named) && !named.empty()) return named;
    return kUtc;
}

CalendarZone calendar_zone_named(const std::string& name) {
    CalendarZone zone;
    zone.name = name;
    if (!is_zone_name(name)) return zone;
    zone.zone = icaltimezone_get_builtin_timezone(name.c_str());
    if (zone.zone == nullptr) return zone;
    zone.kind = zone.zone == icaltimezone_get_utc_timezone() ? CalendarZone::Kind::utc : CalendarZone::Kind::named;
    return zone;
}

}  // namespace orviks
