// The two engines side by side at 100,000 activities: the daily report (the
// snapshot read, the selection and the printout into a sink that keeps
// nothing), the snapshot read alone, read next, read by key, and one
// committed write as Add mode does it. PostgreSQL runs on a server of the
// benchmark's own on a Unix socket, with fsync on (its commits as durable
// as SQLite's), or on the database ORVIKS_BENCH_POSTGRES names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "activity/store.h"
#include "reports/daily_report.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/postgres_test_support.h"

namespace {

using namespace orviks;

constexpr int kRecords = 100000;

void put(char* field, size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

std::string digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// The activities of the daily report benchmark: 40% due every day, 20% on
// some weekdays, 20% weekly in every week of the year, 20% monthly on one
// day; reminder windows of 0 to 7 days; 60 people, 25 places, 300 names.
std::vector<ActivityRecord> bench_activities() {
    std::mt19937 random(1989);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<ActivityRecord> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ActivityRecord record;
        clear_activity_record(record);
        put(record.record_key, 8, digits(i, 8));
        put(record.activity_name, 10, "ACT" + digits(below(300), 3));
        put(record.assigned_to, 10, "PERSON" + digits(below(60), 2));
        put(record.location, 10, "PLACE" + digits(below(25), 2));
        put(record.priority, 2, digits(below(10), 2));
        put(record.description, 80, "Description of activity " + std::to_string(i));
        put(record.time_to_complete_hours, 4, digits(below(4), 2) + digits(below(60), 2));
        if (below(2)) put(record.appointment_hours, 4, digits(below(12) + 1, 2) + digits(below(60), 2));
        put(record.appointment_half, 2, below(2) ? "AM" : "PM");
        for (char& flag : record.weekday_flags) flag = below(2) ? 'X' : ' ';
        const int kind = below(10);
        if (kind < 4) {
            std::memset(record.weekday_flags, 'X', 7);
        } else if (kind >= 6 && kind < 8) {
            record.frequency[0] = 'W';
            std::memset(record.week_of_year_flags, 0xff, 6);
            record.week_of_year_flags[6] = 0xf8;
        } else if (kind >= 8) {
            record.frequency[0] = 'M';
            put(record.day_of_month, 2, digits(below(28) + 1, 2));
        }
        std::memset(record.week_of_month_flags, 'X', 5);
        std::memset(record.month_flags, 'X', 12);
        put(record.reminder_days, 2, digits(below(8), 2));
        put(record.money_required, 6, digits(below(2) ? below(100000) : 0, 6));
        records.push_back(record);
    }
    return records;
}

// A data file of each engine with the activities, made at first use.
class BenchData {
public:
    explicit BenchData(bool postgres) {
        if (postgres) {
            if (const char* given = std::getenv("ORVIKS_BENCH_POSTGRES"); given && *given) {
                name_ = given;
            } else {
                ::setenv("ORVIKS_SERVER_FSYNC", "on", 1);
                database_.emplace();
                name_ = database_->uri();
            }
        } else {
            directory_.emplace();
            name_ = directory_->file("BENCH.DAT");
        }
        const std::unique_ptr<ActivityStore> store = make_store(name_);
        size_t refused = 0;
        if (!store->open(name_, OpenMode::read_write).ok() || !write_all(*store, bench_activities(), refused).ok())
            std::abort();
        store->close();
    }
    const std::string& name() const { return name_; }

private:
    std::optional<test::ScratchDirectory> directory_;
    std::optional<test::ScratchDatabase> database_;
    std::string name_;
};

const BenchData& data_of(bool postgres) {
    static BenchData sqlite(false);
    if (!postgres) return sqlite;
    static BenchData server(true);
    return server;
}

std::unique_ptr<ActivityStore> opened(bool postgres, OpenMode mode) {
    const std::string& name = data_of(postgres).name();
    std::unique_ptr<ActivityStore> store = make_store(name);
    if (!store->open(name, mode).ok()) std::abort();
    return store;
}

struct CountingSink : LineSink {
    bool write_line(std::string_view line) override {
        bytes += line.size() + 2;
        return true;
    }
    bool page_eject() override { return ++bytes, true; }
    size_t bytes = 0;
};

void BM_DailyReport(benchmark::State& state, bool postgres) {
    const std::unique_ptr<ActivityStore> store = opened(postgres, OpenMode::read_only);
    for (auto _ : state) {
        CountingSink sink;
        if (!print_daily_report(CalendarDate{3, 14, 89}, *store, sink).printed() || sink.bytes < 1000)
            state.SkipWithError("no report");
        benchmark::DoNotOptimize(sink.bytes);
    }
}
BENCHMARK_CAPTURE(BM_DailyReport, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DailyReport, PostgreSQL, true)->Unit(benchmark::kMillisecond);

void BM_ForEachRecord(benchmark::State& state, bool postgres) {
    const std::unique_ptr<ActivityStore> store = opened(postgres, OpenMode::read_only);
    for (auto _ : state) {
        int count = 0;
        store->for_each_record([&count](const ActivityRecord&) { return ++count, true; });
        if (count != kRecords) state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK_CAPTURE(BM_ForEachRecord, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForEachRecord, PostgreSQL, true)->Unit(benchmark::kMillisecond);

// One read next each, in activity name order (an alternate key with
// duplicates), from the start again at the end.
void BM_ReadNext(benchmark::State& state, bool postgres) {
    const std::unique_ptr<ActivityStore> store = opened(postgres, OpenMode::read_only);
    ActivityRecord record, zeros;
    std::memset(zeros.bytes(), 0, ActivityRecord::kSize);
    store->start_greater(kActivityNameKey, key_field(zeros, kActivityNameKey));
    for (auto _ : state) {
        if (!store->read_next(record).ok()) store->start_greater(kActivityNameKey, key_field(zeros, kActivityNameKey));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ReadNext, SQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadNext, PostgreSQL, true)->Unit(benchmark::kMicrosecond);

void BM_ReadByKey(benchmark::State& state, bool postgres) {
    const std::unique_ptr<ActivityStore> store = opened(postgres, OpenMode::read_only);
    ActivityRecord record;
    long n = 0;
    for (auto _ : state) {
        const std::string key = digits(static_cast<int>((n++ * 7717) % kRecords), 8);
        if (!store->read_by_key(key, record).ok()) state.SkipWithError("not found");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ReadByKey, SQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadByKey, PostgreSQL, true)->Unit(benchmark::kMicrosecond);

// A new activity added as Add mode adds it: committed (and on disk) before
// it returns, in the file of 100,000.
void BM_WriteNewCommitted(benchmark::State& state, bool postgres) {
    const std::unique_ptr<ActivityStore> store = opened(postgres, OpenMode::read_write);
    static const std::vector<ActivityRecord> records = bench_activities();
    // New keys on every run of the benchmark, none taken yet.
    static long next_key[2] = {0, 0};
    long& n = next_key[postgres ? 1 : 0];
    for (auto _ : state) {
        ActivityRecord record = records[static_cast<size_t>(n % kRecords)];
        put(record.record_key, 8, digits(static_cast<int>(20000000 + n++), 8));
        if (!store->write_new(record).ok()) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_WriteNewCommitted, SQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WriteNewCommitted, PostgreSQL, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
