// Building the VCALENDAR, its VTIMEZONE and one VEVENT per activity with
// libical, and serialising them.
#include "reports/calendar_events.h"

#include <libical/ical.h>

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "reports/calendar_rule.h"
#include "reports/ical_handle.h"
#include "reports/schedule.h"

namespace orviks {

namespace {

constexpr const char* kProductId = "-//ORVIKS//Activity scheduler//EN";
constexpr const char* kMoneyProperty = "X-ORVIKS-MONEY-REQUIRED";
constexpr const char* kPriorityProperty = "X-ORVIKS-PRIORITY";

// A field's text for the calendar: each code page byte as its character in
// UTF-8 (the symbols of the control bytes too, which a calendar's text may
// not hold as they are), trailing blanks dropped.
std::string calendar_text_of(std::string_view field) {
    std::string text;
    for (const char c : field) append_utf8(text, cp437_glyph(static_cast<uint8_t>(c)));
    const size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The appointment time in minutes after midnight: the hours 01-11 as they
// are in the morning and 12 hours later in the afternoon, 12 and 00 as hour
// 0 with AM and hour 12 with PM. None without an appointment time, or when
// the field holds no time of day (hours past 12, minutes past 59), which
// the activity form never stores.
std::optional<int> appointment_minute_of_day(const ActivityRecord& record) {
    if (!has_appointment_time(record)) return std::nullopt;
    const int hours = digit_field_value(record.appointment_hours, sizeof record.appointment_hours);
    const int minutes = digit_field_value(record.appointment_minutes, sizeof record.appointment_minutes);
    if (hours > 12 || minutes > 59) return std::nullopt;
    const bool afternoon = record.appointment_half[0] == 'P' && record.appointment_half[1] == 'M';
    return ((hours % 12) + (afternoon ? 12 : 0)) * 60 + minutes;
}

icaltimetype date_of(CalendarDate date) {
    icaltimetype time = icaltime_null_date();
    time.year = full_year(date.yy);
    time.month = date.mm;
    time.day = date.dd;
    time.hour = time.minute = time.second = 0;
    return time;
}

// Text properties are left out when the field is blank.
void add_text(icalcomponent* component, icalproperty* (*make)(const char*), const std::string& text) {
    if (!text.empty()) icalcomponent_add_property(component, make(text.c_str()));
}

void add_x_property(icalcomponent* component, const char* name, const std::string& value) {
    icalproperty* property = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

std::string money_text(const ActivityRecord& record) {
    const int cents = digit_field_value(record.money_required, sizeof record.money_required);
    const int rest = cents % 100;
    return std::to_string(cents / 100) + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

// The two description lines, the assignee, the priority and the money.
std::string description_of(const ActivityRecord& record) {
    const std::string_view description(record.description, sizeof record.description);
    std::vector<std::string> lines;
    for (const std::string_view line : {description.substr(0, 40), description.substr(40)}) {
        std::string text = calendar_text_of(line);
        if (!text.empty()) lines.push_back(std::move(text));
    }
    const std::string assignee = calendar_text_of({record.assigned_to, sizeof record.assigned_to});
    if (!assignee.empty()) lines.push_back("Assigned to: " + assignee);
    lines.push_back("Priority: " + std::to_string(digit_field_value(record.priority, sizeof record.priority)));
    lines.push_back("Money required: " + money_text(record));
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

CalendarBuilder::CalendarBuilder(const ScheduleWindow& window, CalendarSettings settings)
    : window_(window), settings_(std::move(settings)) {
    first_day_ = window_.day_number(settings_.from);
    last_day_ = window_.day_count() - 1;
    if (settings_.date_list_days > 0) last_day_ = std::min(last_day_, first_day_ + settings_.date_list_days - 1);
}

int CalendarBuilder::first_due_day(const ActivityRecord& record) const {
    if (!recurrence_of(record)) return -1;  // never due: not worth a walk through the days
    return window_.first_due_day(record, first_day_, last_day_);
}

bool CalendarBuilder::has_time_of_day(const ActivityRecord& record) {
    return appointment_minute_of_day(record).has_value();
}

CalendarBuilder::Frame CalendarBuilder::frame(bool with_time_zone) const {
    const ical::Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    if (!settings_.title.empty()) add_x_property(calendar.get(), "X-WR-CALNAME", settings_.title);
    icalcomponent* zone_data =
        with_time_zone && settings_.zone.kind == CalendarZone::Kind::named ? icaltimezone_get_component(settings_.zone.zone)
                                                                           : nullptr;
    if (zone_data != nullptr) {
        // libical's own zone, under the plain name of the zone database, its
        // history before the period taken away.
        icalcomponent* zone = icalcomponent_new_clone(zone_data);
        icalproperty* tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        if (tzid != nullptr) icalproperty_set_tzid(tzid, settings_.zone.name.c_str());
        icaltimetype start = date_of(settings_.from);
        icaltime_adjust(&start, -2, 0, 0, 0);
        start.is_date = 0;
        start.zone = icaltimezone_get_utc_timezone();
        icaltimezone_truncate_vtimezone(zone, start, icaltime_null_time(), 0);
        icalcomponent_add_component(calendar.get(), zone);
    }
    // Everything up to the closing line is the head.
    const std::string text = ical::text_of(calendar.get());
    const size_t closing = text.rfind("END:VCALENDAR");
    return {text.substr(0, closing), text.substr(closing)};
}

std::string CalendarBuilder::event(const ActivityRecord& record, int first_day) const {
    const ical::Component event(icalcomponent_new_vevent());
    icalcomponent* e = event.get();
    icalcomponent_add_property(
        e, icalproperty_new_uid((settings_.identifier + "-" + calendar_text_of(record.key_text())).c_str()));
    icalcomponent_add_property(
        e, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(settings_.stamp, 0, icaltimezone_get_utc_timezone())));

    // The start: a whole day, or the appointment time of the day in the zone.
    const std::optional<int> minute_of_day = appointment_minute_of_day(record);
    const CalendarZone& zone = settings_.zone;
    auto start_on = [&](int day) {
        icaltimetype time = date_of(window_.date(day));
        if (!minute_of_day) return time;
        time.is_date = 0;
        time.hour = *minute_of_day / 60;
        time.minute = *minute_of_day % 60;
        if (zone.kind != CalendarZone::Kind::floating) time.zone = zone.zone;
        return time;
    };
    // A start in a named zone carries its TZID.
    auto with_zone = [&](icalproperty* property) {
        if (minute_of_day && zone.kind == CalendarZone::Kind::named)
            icalproperty_add_parameter(property, icalparameter_new_tzid(zone.name.c_str()));
        return property;
    };
    icalcomponent_add_property(e, with_zone(icalproperty_new_dtstart(start_on(first_day))));
    if (minute_of_day) {
        const int hours = digit_field_value(record.time_to_complete_hours, sizeof record.time_to_complete_hours);
        const int minutes = digit_field_value(record.time_to_complete_minutes, sizeof record.time_to_complete_minutes);
        if (hours * 60 + minutes > 0)
            icalcomponent_add_property(e, icalproperty_new_duration(icaldurationtype_from_int((hours * 60 + minutes) * 60)));
    }

    if (settings_.date_list_days > 0) {
        for (int day = first_day + 1; day <= last_day_; ++day) {
            if (!window_.is_due(record, day)) continue;
            icaldatetimeperiodtype date;
            date.time = start_on(day);
            date.period = icalperiodtype_null_period();
            icalcomponent_add_property(e, with_zone(icalproperty_new_rdate(date)));
        }
    } else {
        icalrecurrencetype rule = *recurrence_of(record);
        // The last day the two-digit years name; a time of day in a zone
        // ends in UTC, as the standard asks.
        rule.until = start_on(window_.day_count() - 1);
        if (minute_of_day && zone.kind == CalendarZone::Kind::named) {
            icaltimezone_convert_time(&rule.until, zone.zone, icaltimezone_get_utc_timezone());
            rule.until.zone = icaltimezone_get_utc_timezone();
        }
        icalcomponent_add_property(e, icalproperty_new_rrule(rule));
    }

    const std::string summary = calendar_text_of({record.activity_name, sizeof record.activity_name});
    add_text(e, icalproperty_new_summary, summary);
    add_text(e, icalproperty_new_location, calendar_text_of({record.location, sizeof record.location}));
    add_text(e, icalproperty_new_description, description_of(record));
    add_x_property(e, kMoneyProperty, calendar_text_of({record.money_required, sizeof record.money_required}));
    add_x_property(e, kPriorityProperty, calendar_text_of({record.priority, sizeof record.priority}));

    const int reminder_days = digit_field_value(record.reminder_days, sizeof record.reminder_days);
    if (reminder_days > 0) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.is_neg = 1;
        trigger.duration.days = static_cast<unsigned int>(reminder_days);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.empty() ? "Reminder" : summary.c_str()));
        icalcomponent_add_component(e, alarm);
    }
    return ical::text_of(e);
}

bool write_calendar(const std::vector<ActivityRecord>& records, const CalendarSettings& settings,
                    const std::function<bool(std::string_view)>& write, CalendarCount& count) {
    static const ScheduleWindow window;
    const CalendarBuilder builder(window, settings);
    // The first due day of each first: the zone goes into the head only when
    // an event of the calendar needs it.
    std::vector<int> first_days;
    first_days.reserve(records.size());
    bool any_time_of_day = false;
    for (const ActivityRecord& record : records) {
        first_days.push_back(builder.first_due_day(record));
        if (first_days.back() >= 0) any_time_of_day = any_time_of_day || CalendarBuilder::has_time_of_day(record);
    }
    count = {};
    count.with_time_of_day = any_time_of_day;
    const CalendarBuilder::Frame frame = builder.frame(any_time_of_day);
    if (!write(frame.head)) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        if (first_days[i] < 0) {
            ++count.left_out;
            continue;
        }
        if (!write(builder.event(records[i], first_days[i]))) return false;
        ++count.exported;
    }
    return write(frame.tail);
}

CalendarText build_calendar_text(const std::vector<ActivityRecord>& records, const CalendarSettings& settings) {
    CalendarText calendar;
    write_calendar(
        records, settings,
        [&](std::string_view part) {
            calendar.text += part;
            return true;
        },
        calendar.count);
    return calendar;
}

}  // namespace orviks
