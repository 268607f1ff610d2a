// Speed of the data file: sequential reads over 100,000 records (by record_key
// and by an alternate key), a walk over the distinct values of an alternate
// key by start greater and read next (what the inquiries do), the snapshot
// scan of the daily report, and single writes, each committed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "activity/sqlite_store.h"

namespace {

using namespace orviks;

// Measures SqliteStore by reads, scans and committed writes over records generated from a number.
// The read benchmarks share one large file, built at the first call of files(), and each opens it
// read-only through its own store. The write benchmarks make files of their own in the same
// scratch directory and remove them afterwards. A failed setup aborts the program, while a failure
// inside a timed loop marks that benchmark as failed.
constexpr int kRecords = 100000;
constexpr int kDistinctNames = 1000;

// Blanks the whole field first, so a short text ends in blanks and a long one is cut at the width
// without a terminator.
void fill(char* field, size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// The same number gives the same record, which lets a benchmark rebuild the key of a stored record
// instead of keeping a list.
ActivityRecord record_number(long n) {
    ActivityRecord record;
    clear_activity_record(record);
    char key[32];
    std::snprintf(key, sizeof key, "%08ld", n);
    std::memcpy(record.record_key, key, 8);
    // 7919 shares no factor with 1000, so the names are scattered but evenly spread: number 1 gets
    // ACT919. The large file's step of 13 shares none either, so all 1,000 names occur there, 100
    // records each, as the distinct-name walk expects.
    fill(record.activity_name, 10, "ACT" + std::to_string((n * 7919) % kDistinctNames));
    fill(record.assigned_to, 10, "P" + std::to_string(n % 50));
    fill(record.location, 10, "L" + std::to_string(n % 200));
    fill(record.description, 80, "Activity number " + std::to_string(n));
    return record;
}

// A scratch directory with a data file of 100,000 records, made once.
struct BenchFiles {
    std::string directory;
    std::string full_file;

    BenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orviks-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own buffer, which then holds
        // the real directory name.
        if (!mkdtemp(pattern.data())) std::abort();
        directory = pattern;
        full_file = directory + "/FULL.DAT";
        std::vector<ActivityRecord> records;
        records.reserve(kRecords);
        // Keys run from 10000000 to 11299987 in steps of 13, so all have eight digits.
        // BM_ReadByKey repeats this formula and must change with it.
        for (long n = 0; n < kRecords; ++n) records.push_back(record_number(10000000L + n * 13));
        SqliteStore data;
        size_t refused = 0;
        if (!data.open(full_file, OpenMode::read_write).ok() || !write_all(data, records, refused).ok())
            std::abort();
        data.close();
    }
    ~BenchFiles() {
        // With an error code, a failed removal is not thrown as a filesystem error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

// Every record by read next, in the order of one key of reference.
void BM_ReadNext(benchmark::State& state, KeyNumber key) {
    SqliteStore data;
    if (!data.open(files().full_file, OpenMode::read_only).ok()) std::abort();
    ActivityRecord record, zeros;
    std::memset(zeros.bytes(), 0, ActivityRecord::kSize);
    int64_t reads = 0;
    for (auto _ : state) {
        // Positions the store anew for each pass, because the previous one read on until a read
        // failed.
        data.start_greater(key, key_field(zeros, key));
        int count = 0;
        while (data.read_next(record).ok()) ++count;
        // The loop above ends on any status that is not ok, so the count tells a complete pass
        // from one cut short by an error.
        if (count != kRecords) state.SkipWithError("wrong count");
        reads += count;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK_CAPTURE(BM_ReadNext, ByRecordKey, kPrimaryKey)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadNext, ByActivityName, kActivityNameKey)->Unit(benchmark::kMillisecond);

// From each value, start greater on it and read next: the first record of
// the following value; 1,000 distinct names among 100,000 records.
void BM_StartGreaterReadNextOverDistinctNames(benchmark::State& state) {
    SqliteStore data;
    if (!data.open(files().full_file, OpenMode::read_only).ok()) std::abort();
    ActivityRecord record;
    int64_t values = 0;
    for (auto _ : state) {
        // Cleared for each pass; otherwise the walk would begin at the last name of the pass
        // before and find nothing greater.
        std::memset(record.bytes(), 0, ActivityRecord::kSize);
        int count = 0;
        // The record just read supplies the name for the next start, so each round skips the
        // remaining records of that name.
        while (data.start_greater(kActivityNameKey, key_field(record, kActivityNameKey)).ok() &&
               data.read_next(record).ok())
            ++count;
        if (count != kDistinctNames) state.SkipWithError("wrong count");
        values += count;
    }
    state.SetItemsProcessed(values);
}
BENCHMARK(BM_StartGreaterReadNextOverDistinctNames)->Unit(benchmark::kMillisecond);

void BM_ForEachRecord(benchmark::State& state) {
    SqliteStore data;
    if (!data.open(files().full_file, OpenMode::read_only).ok()) std::abort();
    int64_t reads = 0;
    for (auto _ : state) {
        int count = 0;
        // The callback does nothing but count, so the time measured is that of the scan itself.
        data.for_each_record([&](const ActivityRecord&) {
            ++count;
            return true;
        });
        if (count != kRecords) state.SkipWithError("wrong count");
        reads += count;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_ForEachRecord)->Unit(benchmark::kMillisecond);

void BM_ReadByKey(benchmark::State& state) {
    SqliteStore data;
    if (!data.open(files().full_file, OpenMode::read_only).ok()) std::abort();
    ActivityRecord record;
    long n = 0;
    for (auto _ : state) {
        // 7717 shares no factor with 100,000, so the reads jump about the file and meet every
        // record once before any repeats. The second read asks for 10000000 + 7717 * 13 =
        // 10100321. Building the record is part of the measured time.
        record = record_number(10000000L + ((n++ * 7717) % kRecords) * 13);
        if (!data.read_by_key(record.key_text(), record).ok()) state.SkipWithError("not found");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadByKey);

// One write as the Add mode does it: committed (and synced) before it returns.
void BM_WriteOneCommitted(benchmark::State& state) {
    const std::string name = files().directory + "/WRITES.DAT";
    SqliteStore data;
    if (!data.open(name, OpenMode::read_write).ok()) std::abort();
    long n = 0;
    for (auto _ : state) {
        if (!data.write(record_number(n++)).ok()) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
    data.close();
    // The library may call this function several times to settle the iteration count, and n starts
    // at 0 each time; without the removal the keys would already be taken.
    remove_data_file(name);
}
BENCHMARK(BM_WriteOneCommitted)->Unit(benchmark::kMicrosecond);

void BM_RewriteOneCommitted(benchmark::State& state) {
    const std::string name = files().directory + "/REWRITES.DAT";
    SqliteStore data;
    if (!data.open(name, OpenMode::read_write).ok()) std::abort();
    // Stored before the timed loop, so that every rewrite below finds its key.
    for (long n = 0; n < 1000; ++n) data.write(record_number(n));
    long n = 0;
    for (auto _ : state) {
        ActivityRecord record = record_number(n % 1000);
        // The name changes on every round, so the alternate key changes as well: round 1000
        // returns to record 0 and turns NEW0 into NEW1000.
        fill(record.activity_name, 10, "NEW" + std::to_string(n));
        ++n;
        if (!data.rewrite(record).ok()) state.SkipWithError("rewrite failed");
    }
    state.SetItemsProcessed(state.iterations());
    data.close();
    remove_data_file(name);
}
BENCHMARK(BM_RewriteOneCommitted)->Unit(benchmark::kMicrosecond);

// 100,000 records in one transaction, as --import stores them.
void BM_WriteAll100000(benchmark::State& state) {
    std::vector<ActivityRecord> records;
    // Built once outside the loop, so generating the records is not timed.
    for (long n = 0; n < kRecords; ++n) records.push_back(record_number(10000000L + n));
    for (auto _ : state) {
        const std::string name = files().directory + "/IMPORT.DAT";
        SqliteStore data;
        size_t refused = 0;
        if (!data.open(name, OpenMode::read_write).ok() || !write_all(data, records, refused).ok())
            state.SkipWithError("import failed");
        data.close();
        // Each pass needs a new file, since the same keys are written again; the removal is kept
        // out of the measured time, the close is not.
        state.PauseTiming();
        remove_data_file(name);
        state.ResumeTiming();
    }
    // Counts records rather than passes, so the rate compares with the single-write benchmarks.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WriteAll100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
