// fuzz-links: orviks_reports
// Fuzzes the daily activity report over random activities. The first three
// bytes give the report date (any month, day and two-digit year; a day past
// the end of its month is corrected as the report does), the rest are whole
// 178-byte records, any bytes at all. Selecting, sorting and printing must end
// without fault, and the printout must keep its form: every line at most 80
// columns (a page heading may run longer only by its page number), no control
// byte in any line, at most four heading lines and 55 further lines a page,
// every page after the first starting with a heading (the closing page eject
// is followed by one empty line), and at least one line
// for each activity due on the report date.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reports/daily_printout.h"
#include "reports/daily_selection.h"
#include "reports/schedule.h"

namespace {

using namespace orviks;

[[noreturn]] void fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "daily report fault: %s\n[%.*s]\n", what, static_cast<int>(line.size()),
                 line.data());
    std::abort();
}

constexpr int kHeadingLines = 4;
constexpr int kLinesPerPage = 55;

// Checks each line as it is printed.
class CheckingSink : public LineSink {
public:
    bool write_line(std::string_view line) override {
        ++lines_;
        ++on_page_;
        if (on_page_ > kHeadingLines + kLinesPerPage) fail("a page holds more than 59 lines", line);
        const bool heading = line.find("Activities for ") != std::string_view::npos;
        if (line.size() > 80 && !heading) fail("a line past column 80", line);
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) fail("a control byte in a line", line);
        }
        // After the last page eject the report closes with one empty line.
        if (on_page_ == 1 && pages_ > 1 && !heading && !line.empty())
            fail("a page that starts without its heading", line);
        return true;
    }
    bool page_eject() override {
        ++pages_;
        on_page_ = 0;
        return true;
    }
    size_t lines() const { return lines_; }

private:
    size_t lines_ = 0;
    int pages_ = 1;
    int on_page_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    CalendarDate date{data[0] % 12 + 1, data[1] % 31 + 1, data[2] % 100};
    clamp_to_month_end(date);

    const size_t count = (size - 3) / ActivityRecord::kSize;
    DailySelector selector(date);
    size_t due_today = 0;
    for (size_t i = 0; i < count; ++i) {
        ActivityRecord record;
        std::memcpy(record.bytes(), data + 3 + i * ActivityRecord::kSize, ActivityRecord::kSize);
        if (is_due_on(record, build_month_table(date.mm, date.yy), date.dd)) ++due_today;
        selector.add(record);
    }
    const DailySelection selection = selector.take_sorted();
    CheckingSink sink;
    if (!print_selection(selection, date, sink)) fail("the sink never refuses, yet printing failed", "");
    if (sink.lines() < due_today) fail("fewer lines than activities due today", "");
    return 0;
}
