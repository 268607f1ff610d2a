// A new activity takes the next free record_key when its own is taken, also
// when several programs add at the same moment; a rewrite or delete of the
// record as read is refused when another program deleted ('23') or changed
// ('24') it since, and the positioning rules hold after the conditional
// operations; another program's changes are seen at the next read, and a
// snapshot read is not moved by them. Every case runs on each engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "activity/store.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/store_engines.h"

namespace orviks {
namespace {

using test::key_of;
using test::Engine;
using test::make_record;
using test::ScratchDataFile;
using test::stored_keys;

std::string engine_suffix(Engine engine) { return std::string("_") + test::engine_name(engine); }

// One case: the keys already in the file, the key the new record asks for and the key it must end
// up with. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct KeyCollision {
    const char* name;
    std::vector<std::string> stored;
    std::string added;
    std::string given;
};

// gtest finds this by the argument's namespace and shows the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const KeyCollision& collision, std::ostream* out) { *out << collision.name; }

// `count` keys one hundredth apart from `first` (none past midnight).
std::vector<std::string> run_of(int first, int count) {
    std::vector<std::string> keys;
    for (int n = 0; n < count; ++n) {
        // Eight digits and the closing NUL. The zero padding matters for runs from midnight: first
        // = 0 gives "00000000", "00000001" and so on. The count is plain decimal, so a run that
        // should hold only times of day must not pass second 59: 10000000 with 200 keys ends at
        // 10000199, which is 10:00:01.99.
        char key[9];
        std::snprintf(key, sizeof key, "%08d", first + n);
        keys.push_back(key);
    }
    return keys;
}

// The first list is taken by value, so the caller's list is not changed by the append.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keys are times of day as HHMMSShh, and the search steps in time, not in decimal: after 10595999
// comes 11000000, and after 23595999 comes 00000000. In the last case 100 keys up to midnight and
// 90 after it are taken, so the first free one is 00000090.
const KeyCollision kKeyCollisions[] = {
    {"free_key_is_kept", {"10000000"}, "10000001", "10000001"},
    {"taken_key_moves_one_hundredth_on", {"10000000"}, "10000000", "10000001"},
    {"a_run_of_taken_keys", {"10000000", "10000001", "10000002", "10000004"}, "10000000", "10000003"},
    {"hundredths_carry_into_seconds_minutes_and_hours", {"10595999"}, "10595999", "11000000"},
    // A stored key that is no time of day (seconds 60) lies between two times.
    {"past_a_stored_key_that_is_no_time", {"10005999", "10006000", "10010000"}, "10005999", "10010001"},
    {"the_last_key_of_the_day_wraps_to_midnight", {"23595999"}, "23595999", "00000000"},
    {"a_run_across_midnight", {"23595998", "23595999", "00000000", "00000001"}, "23595998", "00000002"},
    // Runs longer than the stored keys are read at a time.
    {"a_run_of_two_hundred", run_of(10000000, 200), "10000000", "10000200"},
    {"a_long_run_across_midnight", joined(run_of(23595900, 100), run_of(0, 90)), "23595900", "00000090"},
};

// Combine pairs each engine with each collision, so a case added to the table runs on every engine
// in the list.
class DataFileNewActivity : public testing::TestWithParam<std::tuple<Engine, KeyCollision>> {};

TEST_P(DataFileNewActivity, TakesTheNextFreeRecordKeyInTheSameWrite) {
    const KeyCollision& collision = std::get<1>(GetParam());
    const ScratchDataFile file(std::get<0>(GetParam()));
    const std::string& path = file.name();
    const std::unique_ptr<ActivityStore> store = file.store();
    ActivityStore& data = *store;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    // The stored records are named "OLD" and the added one "NEW", so reading the key back tells
    // whether the new record was stored there or an old one was found.
    std::vector<ActivityRecord> old_records;
    for (const std::string& key : collision.stored) old_records.push_back(make_record(key, "OLD"));
    size_t refused = 0;
    // The number refused is not looked at here; a starting record that was not stored would show
    // in the key count at the end.
    ASSERT_TRUE(write_all(data, old_records, refused).ok());

    ActivityRecord record = make_record(collision.added, "NEW");
    const FileStatus status = data.write_new(record);
    ASSERT_TRUE(status.ok()) << std::string(status.code, 2) << " " << status.detail;
    // write_new changes the caller's record: after the call it carries the key that was free, not
    // the one asked for.
    EXPECT_EQ(key_of(record), collision.given) << "the key taken is left in the record";
    ActivityRecord stored = make_record(collision.given);
    ASSERT_TRUE(data.read_by_key(stored.key_text(), stored).ok());
    EXPECT_EQ(std::string(stored.activity_name, 3), "NEW");
    data.close();
    // Exactly one more key than before: the new record neither replaced a stored one nor was
    // stored twice.
    EXPECT_EQ(stored_keys(path).size(), collision.stored.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, DataFileNewActivity,
                         testing::Combine(testing::ValuesIn(test::kEngines), testing::ValuesIn(kKeyCollisions)),
                         [](const testing::TestParamInfo<std::tuple<Engine, KeyCollision>>& info) {
                             // The same case runs on several engines, and gtest requires unique
                             // names, so the engine is added as a suffix.
                             return std::get<1>(info.param).name + engine_suffix(std::get<0>(info.param));
                         });

// gtest builds a new fixture for each test, so each one starts with a scratch file of its own,
// made for the engine under test.
class DataFileOnEachEngine : public testing::TestWithParam<Engine> {
protected:
    const ScratchDataFile file{GetParam()};
};

// The counterpart of write_new: write does not look for another key but reports status '22' when
// the key is taken.
TEST_P(DataFileOnEachEngine, APlainWriteStillRefusesATakenKey) {
    const std::unique_ptr<ActivityStore> data = file.store();
    ASSERT_TRUE(data->open(file.name(), OpenMode::read_write).ok());
    ASSERT_TRUE(data->write(make_record("10000000")).ok());
    const FileStatus status = data->write(make_record("10000000"));
    EXPECT_EQ(std::string(status.code, 2), "22");
}

// Programs that add at the same moment, each its own store, every add with
// the same record_key: each takes a key of its own, and none fails.
TEST_P(DataFileOnEachEngine, AddsOfSeveralProgramsAtOnceEachTakeAFreeKey) {
    constexpr int kPrograms = 6, kAdds = 5;
    {
        // Opened once and let go before the threads start, so that the first open of the file is
        // not part of the race.
        const std::unique_ptr<ActivityStore> data = file.store();
        ASSERT_TRUE(data->open(file.name(), OpenMode::read_write).ok());
    }
    std::vector<std::thread> programs;
    // Both lists get their full size before the threads start. Each thread then touches only its
    // own element and nothing is reallocated, so no lock is needed.
    std::vector<std::vector<std::string>> keys(kPrograms);
    std::vector<std::string> failures(kPrograms);
    for (int p = 0; p < kPrograms; ++p) {
        // The number p is captured by value because the loop goes on changing it; what is captured
        // by reference outlives the threads, which are joined below.
        programs.emplace_back([&, p] {
            const std::unique_ptr<ActivityStore> data = file.store();
            if (!data->open(file.name(), OpenMode::read_write).ok()) {
                failures[p] = "open failed";
                return;
            }
            for (int n = 0; n < kAdds; ++n) {
                ActivityRecord record = make_record("12000000", "P" + std::to_string(p));
                const FileStatus status = data->write_new(record);
                // A failure is noted as text and checked after the join, on the main thread; the
                // loop goes on, so the text kept is that of the last failure.
                if (!status.ok()) failures[p] = std::string(status.code, 2) + " " + status.detail;
                keys[p].push_back(key_of(record));
            }
        });
    }
    for (std::thread& program : programs) program.join();
    std::vector<std::string> expected;
    // 6 programs with 5 adds each must fill 12000000 to 12000029 without a gap or a duplicate,
    // whatever the order in which they got their turn.
    for (int n = 0; n < kPrograms * kAdds; ++n) expected.push_back(std::to_string(12000000 + n));
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    EXPECT_EQ(stored_keys(file.name()), expected);
}

// What another program adds, changes and deletes is seen at the next read;
// a snapshot read under way is not moved by it.
TEST_P(DataFileOnEachEngine, AnotherProgramsChangesAreSeenAtTheNextReadButNotInASnapshotUnderWay) {
    // Two stores open on one file stand for two programs.
    const std::unique_ptr<ActivityStore> mine = file.store(), theirs = file.store();
    ASSERT_TRUE(mine->open(file.name(), OpenMode::read_write).ok());
    ASSERT_TRUE(theirs->open(file.name(), OpenMode::read_write).ok());
    for (const char* key : {"10000000", "20000000", "30000000"}) ASSERT_TRUE(mine->write(make_record(key, "N")).ok());

    ActivityRecord record;
    // This puts the position on 10000000. The other store then adds a key just after it, deletes
    // the one that was next and changes the last, so the two reads below meet each kind of change.
    ASSERT_TRUE(mine->read_next(record).ok());
    ASSERT_TRUE(theirs->write(make_record("15000000", "Added")).ok());
    // The record passed is built from the key alone and does not match the stored one's name; this
    // form of delete goes by the key.
    ASSERT_TRUE(theirs->delete_record(make_record("20000000")).ok());
    ActivityRecord changed = make_record("30000000", "Changed");
    ASSERT_TRUE(theirs->rewrite(changed).ok());
    ASSERT_TRUE(mine->read_next(record).ok());
    EXPECT_EQ(key_of(record), "15000000");
    ASSERT_TRUE(mine->read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
    EXPECT_EQ(std::string(record.activity_name, 7), "Changed");

    std::vector<std::string> seen;
    const FileStatus walked = mine->for_each_record([&](const ActivityRecord& each) {
        // Only the first callback makes the changes, as seen is still empty then: the walk has
        // begun but has two records to go. EXPECT is used because ASSERT returns without a value,
        // which a lambda returning bool does not allow.
        if (seen.empty()) {
            EXPECT_TRUE(theirs->write(make_record("90000000", "Late")).ok());
            EXPECT_TRUE(theirs->delete_record(make_record("30000000")).ok());
        }
        seen.push_back(key_of(each));
        return true;
    });
    ASSERT_TRUE(walked.ok()) << walked.detail;
    // The walk still delivers 30000000, deleted meanwhile, and not 90000000, added meanwhile; the
    // fresh read of the file on the next line shows both changes.
    EXPECT_EQ(seen, (std::vector<std::string>{"10000000", "15000000", "30000000"}));
    EXPECT_EQ(stored_keys(file.name()), (std::vector<std::string>{"10000000", "15000000", "90000000"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DataFileOnEachEngine, testing::ValuesIn(test::kEngines),
                         [](const testing::TestParamInfo<Engine>& info) { return test::engine_name(info.param); });

// A file of three records, read by this program, then changed by another.
class DataFileConflict : public testing::TestWithParam<Engine> {
protected:
    // Leaves the position of mine on the middle one of three records, so that a test can step to a
    // neighbour and see whether the position held. A failed ASSERT in here keeps the test body
    // from running.
    void SetUp() override {
        ASSERT_TRUE(mine.open(path, OpenMode::read_write).ok());
        for (const char* key : {"10000000", "20000000", "30000000"})
            ASSERT_TRUE(mine.write(make_record(key, "N" + std::string(key, 1))).ok());
        ASSERT_TRUE(theirs.open(path, OpenMode::read_write).ok());
        ASSERT_TRUE(mine.read_next(as_read).ok());
        ASSERT_TRUE(mine.read_next(as_read).ok());
        ASSERT_EQ(key_of(as_read), "20000000");
    }

    // Only the description differs in the copy. The record passed in stays as it was read, since
    // the tests hand it over as the expected state.
    ActivityRecord changed(const ActivityRecord& record, const std::string& description) {
        ActivityRecord copy = record;
        test::fill(copy.description, sizeof copy.description, description);
        return copy;
    }

    // Reads through the other store, so the position of mine, which several tests check
    // afterwards, is not disturbed. Six characters are compared, which is why the tests write
    // "mine  " with two blanks. Any failed read gives "(none)", not just a missing record.
    std::string stored_description(const std::string& key) {
        ActivityRecord record = make_record(key);
        if (!theirs.read_by_key(record.key_text(), record).ok()) return "(none)";
        return std::string(record.description, 6);
    }

    // The order of these members matters: the path and the stores are made from the file, and the
    // references are bound to the stores. Destruction runs the other way, so both stores are gone
    // before the scratch file is.
    const ScratchDataFile file{GetParam()};
    const std::string path = file.name();
    const std::unique_ptr<ActivityStore> my_store = file.store(), their_store = file.store();
    ActivityStore& mine = *my_store;
    ActivityStore& theirs = *their_store;
    ActivityRecord as_read;
};

TEST_P(DataFileConflict, RewriteOfTheRecordAsReadStoresItAndKeepsThePosition) {
    // The second argument is the record as it was read; the rewrite goes through only while the
    // stored record still equals it.
    ASSERT_TRUE(mine.rewrite(changed(as_read, "mine  "), as_read).ok());
    EXPECT_EQ(stored_description("20000000"), "mine  ");
    ActivityRecord record;
    ASSERT_TRUE(mine.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
    // Stepping back from 30000000 must land on the rewritten record, which shows that it kept its
    // place in the key order.
    ASSERT_TRUE(mine.read_previous(record).ok());
    EXPECT_EQ(key_of(record), "20000000");
}

TEST_P(DataFileConflict, RewriteOfARecordChangedElsewhereIsRefusedAndTheirsStays) {
    ASSERT_TRUE(theirs.rewrite(changed(as_read, "theirs")).ok());
    const FileStatus status = mine.rewrite(changed(as_read, "mine  "), as_read);
    EXPECT_EQ(std::string(status.code, 2), "24");
    // '24' answers to both questions: changed_elsewhere() singles it out, while invalid_key() also
    // holds for it.
    EXPECT_TRUE(status.changed_elsewhere());
    EXPECT_TRUE(status.invalid_key()) << "a '2' status, never a fatal one";
    EXPECT_EQ(stored_description("20000000"), "theirs");

    // Stored over theirs on purpose, against the record as it now stands.
    ActivityRecord now = make_record("20000000");
    ASSERT_TRUE(theirs.read_by_key(now.key_text(), now).ok());
    // The same new text as in the refused attempt; only the expected record differs, and that
    // alone makes the rewrite succeed.
    ASSERT_TRUE(mine.rewrite(changed(as_read, "mine  "), now).ok());
    EXPECT_EQ(stored_description("20000000"), "mine  ");
}

TEST_P(DataFileConflict, RewriteOfARecordDeletedElsewhereIsRefusedAndNotAddedBack) {
    ASSERT_TRUE(theirs.delete_record(as_read).ok());
    const FileStatus status = mine.rewrite(changed(as_read, "mine  "), as_read);
    EXPECT_EQ(std::string(status.code, 2), "23");
    EXPECT_TRUE(status.no_such_record());
    EXPECT_EQ(stored_description("20000000"), "(none)");
    // The position still stands where the record was.
    ActivityRecord record;
    ASSERT_TRUE(mine.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
}

TEST_P(DataFileConflict, DeleteOfTheRecordAsReadRemovesItAndReadNextGoesOn) {
    // The record is passed twice: as the one to delete and as the state it is expected to be in.
    ASSERT_TRUE(mine.delete_record(as_read, as_read).ok());
    EXPECT_EQ(stored_description("20000000"), "(none)");
    ActivityRecord record;
    // The record at the position no longer exists, yet reading goes on with the next higher key
    // instead of failing or starting over.
    ASSERT_TRUE(mine.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
}

TEST_P(DataFileConflict, DeleteOfARecordChangedOrDeletedElsewhereIsRefused) {
    ASSERT_TRUE(theirs.rewrite(changed(as_read, "theirs")).ok());
    FileStatus status = mine.delete_record(as_read, as_read);
    EXPECT_TRUE(status.changed_elsewhere()) << std::string(status.code, 2);
    EXPECT_EQ(stored_description("20000000"), "theirs");

    // The other store's delete names no expected state, so it succeeds although as_read no longer
    // matches the stored description. The same call from mine then meets a missing record, not a
    // changed one.
    ASSERT_TRUE(theirs.delete_record(as_read).ok());
    status = mine.delete_record(as_read, as_read);
    EXPECT_TRUE(status.no_such_record()) << std::string(status.code, 2);
    // Only the other program's delete took effect; the two refused ones left the neighbours alone.
    EXPECT_EQ(stored_keys(path), (std::vector<std::string>{"10000000", "30000000"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DataFileConflict, testing::ValuesIn(test::kEngines),
                         [](const testing::TestParamInfo<Engine>& info) { return test::engine_name(info.param); });

}  // namespace
}  // namespace orviks
