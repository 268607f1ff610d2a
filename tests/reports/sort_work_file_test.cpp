// The sort work file failing under the selection: a run that a spilling
// thread cannot write, and a work directory where the file cannot be made.
// Either way the selection stops with the reason and hands over nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <string>

#include "reports/daily_selection.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/file_size_limit.h"

namespace orviks {
namespace {

using daily_testing::Activity;
using testing_support::FileSizeLimit;

constexpr CalendarDate kDate{3, 14, 89};

// Sets an environment variable for the scope, the old value back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Adds one entry a day activities, runs of four, until the selector stops
// or all are added; then takes the selection. The failure, or "" when the
// selection was handed over.
std::string select_in_runs_of_four(int activities) {
    DailySelector selector(kDate, 4);
    bool adding = true;
    for (int i = 0; i < activities && adding; ++i) {
        char key[12];
        std::snprintf(key, sizeof key, "%08d", i);
        adding = selector.add(Activity(key, "KIM", "HOME", "READ").every_day().describe(key));
    }
    DailySelection selection(kDate);
    const bool taken = selector.take_sorted(selection);
    if (!adding) {
        EXPECT_FALSE(taken) << "stopped adding, yet the selection was handed over";
    }
    if (!taken) {
        EXPECT_EQ(selection.size(), 0u);
    }
    return taken ? "" : selector.failure();
}

TEST(SortWorkFileFailure, ARunThatCannotBeWrittenStopsTheSelection) {
    struct Case {
        const char* what;
        rlim_t limit;  // bytes the work file may hold
        int activities;
    };
    const rlim_t one_run = 4 * sizeof(ReportEntry);
    const Case cases[] = {
        {"the first run", 0, 40},
        {"a later run, some written before it", 5 * one_run, 400},
        {"the last run, short, in take_sorted", 10 * one_run, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileSizeLimit limit(c.limit);
        EXPECT_EQ(select_in_runs_of_four(c.activities), "the sort work file cannot be written: File too large");
    }
    EXPECT_EQ(select_in_runs_of_four(400), "") << "the limit outlived its scope";
}

TEST(SortWorkFileFailure, AWorkDirectoryWithoutRoomForTheFileIsNamed) {
    const ScopedVariable tmpdir("TMPDIR", "/nonexistent/orviks-work");
    EXPECT_EQ(select_in_runs_of_four(40),
              "the sort work file cannot be made in /nonexistent/orviks-work: No such file or directory");
}

}  // namespace
}  // namespace orviks
