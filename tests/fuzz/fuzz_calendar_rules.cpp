// fuzz-links: orviks_test_support
// fuzz-standalone-runs: 60
// Fuzzes the calendar export's rules: the bytes give an activity of any row
// of the rule table (tests/support/calendar_property.h), a --from date and a
// number of days. libical's own expansion of the exported event, as a
// recurrence rule and as a list of dates, must fall on exactly the due dates
// of the due rule; any difference stops the run with the calendar shown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/calendar_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orviks;
    const test::CalendarCase drawn = test::calendar_case_from_bytes(data, size);
    for (const std::string& problem : {test::check_recurrence_rule(drawn.record, drawn.from),
                                       test::check_date_list(drawn.record, drawn.from, drawn.date_list_days)}) {
        if (problem.empty()) continue;
        std::fprintf(stderr, "calendar fault: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
