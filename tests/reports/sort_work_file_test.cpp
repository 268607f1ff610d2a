// The sort work file: what a merge gives back of entries stored without
// the order bytes they share with the one before and without trailing
// blanks; and the file failing under the selection (a run that a spilling
// thread cannot write, a work directory where the file cannot be made),
// where the selection stops with the reason and hands over nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reports/daily_selection.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/file_size_limit.h"

namespace orviks {
namespace {

using daily_testing::Activity;
using testing_support::FileSizeLimit;
using AfterReading = SortWorkFile::AfterReading;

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

// Entries of 12 bytes ordered by their first 4, made of few byte values so
// that neighbours share much of their order, trailing blanks run into the
// order, and some end in bytes that only look blank (NUL, tab).
constexpr size_t kEntrySize = 12, kOrderSize = 4;

std::string random_entry(std::mt19937& random) {
    static constexpr char kOrderBytes[] = {'a', 'b', ' '};
    static constexpr char kOtherBytes[] = {' ', ' ', ' ', 'x', '\0', '\t'};
    std::string entry;
    for (size_t i = 0; i < kEntrySize; ++i)
        entry += i < kOrderSize ? kOrderBytes[random() % sizeof kOrderBytes]
                                : kOtherBytes[random() % sizeof kOtherBytes];
    if (random() % 4 == 0) std::fill(entry.begin() + static_cast<long>(random() % kEntrySize), entry.end(), ' ');
    return entry;
}

bool order_before(const std::string& a, const std::string& b) { return a.compare(0, kOrderSize, b, 0, kOrderSize) < 0; }

TEST(SortWorkFileMerge, GivesBackEveryEntryWholeInOrderEqualOrdersByRun) {
    struct Case {
        const char* what;
        std::vector<size_t> run_sizes;
        size_t buffer_bytes;  // of a run in the merge
    };
    const Case cases[] = {
        {"one entry", {1}, 4096},
        {"runs of one entry", {1, 1, 1, 1, 1}, 4096},
        {"long runs, read in small blocks", {500, 300, 1, 700}, 0},
        {"many runs, one block each", {40, 3, 90, 17, 64, 2, 33, 8, 70, 5, 29}, 1 << 16},
        {"runs given back to the file system as they are read", {300000, 7, 250000}, 4096},
    };
    std::mt19937 random(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortWorkFile file(kEntrySize, kOrderSize);
        std::vector<std::string> expected;
        for (const size_t size : c.run_sizes) {
            std::vector<std::string> run(size);
            for (std::string& entry : run) entry = random_entry(random);
            std::stable_sort(run.begin(), run.end(), order_before);
            size_t number = 0;
            uint64_t place = 0;
            ASSERT_TRUE(file.place_run(run.size(), number, place)) << file.failure();
            SortWorkFile::RunWriter writer(file, place);
            std::string failure;
            for (const std::string& entry : run) ASSERT_TRUE(writer.add(entry.data(), failure)) << failure;
            ASSERT_TRUE(writer.finish(failure)) << failure;
            file.run_written(number, writer.stored_bytes());
            expected.insert(expected.end(), run.begin(), run.end());
        }
        std::stable_sort(expected.begin(), expected.end(), order_before);

        // Twice keeping what is read, then once giving it back.
        for (const auto after : {AfterReading::keep, AfterReading::keep, AfterReading::give_back}) {
            SortWorkFile::Merge merge(file, c.buffer_bytes, after);
            std::vector<std::string> merged;
            while (const char* entry = merge.next()) merged.emplace_back(entry, kEntrySize);
            EXPECT_FALSE(merge.failed());
            EXPECT_EQ(merged, expected);
        }
    }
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
