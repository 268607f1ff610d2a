// What the tests' builders of activity records share: a record with the
// initial values and the setters of the fields that do not decide when it
// falls due. Each test area's builder (the daily report's, the calendar
// export's) adds its own constructor and frequency setters on top, and every
// setter returns the builder of that area.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "activity/activity_record.h"

namespace orviks::testing_support {

template <typename Builder>
class ActivityBuilder {
public:
    Builder& at(std::string_view hours, std::string_view minutes, std::string_view half) {
        put(record_.appointment_hours, hours);
        put(record_.appointment_minutes, minutes);
        put(record_.appointment_half, half);
        return self();
    }
    Builder& takes(std::string_view hours, std::string_view minutes) {
        put(record_.time_to_complete_hours, hours);
        put(record_.time_to_complete_minutes, minutes);
        return self();
    }
    Builder& remind(std::string_view days) {
        put(record_.reminder_days, days);
        return self();
    }
    Builder& money(std::string_view six_digits) {
        put(record_.money_required, six_digits);
        return self();
    }
    Builder& priority(std::string_view digits) {
        put(record_.priority, digits);
        return self();
    }
    Builder& describe(std::string_view first_line, std::string_view second_line = "") {
        std::memset(record_.description, ' ', sizeof record_.description);
        std::memcpy(record_.description, first_line.data(), std::min<size_t>(40, first_line.size()));
        std::memcpy(record_.description + 40, second_line.data(), std::min<size_t>(40, second_line.size()));
        return self();
    }

    operator ActivityRecord() const { return record_; }

protected:
    ActivityBuilder() { clear_activity_record(record_); }

    // A field of the record: the value, cut or padded with blanks.
    template <size_t N>
    static void put(char (&field)[N], std::string_view value) {
        std::memset(field, ' ', N);
        std::memcpy(field, value.data(), std::min(N, value.size()));
    }
    Builder& self() { return static_cast<Builder&>(*this); }

    ActivityRecord record_;
};

}  // namespace orviks::testing_support
