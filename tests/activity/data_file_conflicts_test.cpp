// A new activity takes the next free record_key when its own is taken; a
// rewrite or delete of the record as read is refused when another program
// deleted ('23') or changed ('24') it since, and the positioning rules hold
// after the conditional operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::key_of;
using test::make_record;
using test::ScratchDirectory;
using test::stored_keys;

struct KeyCollision {
    const char* name;
    std::vector<std::string> stored;
    std::string added;
    std::string given;
};

void PrintTo(const KeyCollision& collision, std::ostream* out) { *out << collision.name; }

const KeyCollision kKeyCollisions[] = {
    {"free_key_is_kept", {"10000000"}, "10000001", "10000001"},
    {"taken_key_moves_one_hundredth_on", {"10000000"}, "10000000", "10000001"},
    {"a_run_of_taken_keys", {"10000000", "10000001", "10000002", "10000004"}, "10000000", "10000003"},
    {"hundredths_carry_into_seconds_minutes_and_hours", {"10595999"}, "10595999", "11000000"},
    // A stored key that is no time of day (seconds 60) lies between two times.
    {"past_a_stored_key_that_is_no_time", {"10005999", "10006000", "10010000"}, "10005999", "10010001"},
    {"the_last_key_of_the_day_wraps_to_midnight", {"23595999"}, "23595999", "00000000"},
    {"a_run_across_midnight", {"23595998", "23595999", "00000000", "00000001"}, "23595998", "00000002"},
};

class DataFileNewActivity : public testing::TestWithParam<KeyCollision> {};

TEST_P(DataFileNewActivity, TakesTheNextFreeRecordKeyInTheSameWrite) {
    const KeyCollision& collision = GetParam();
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    for (const std::string& key : collision.stored) ASSERT_TRUE(data.write(make_record(key, "OLD")).ok());

    ActivityRecord record = make_record(collision.added, "NEW");
    const FileStatus status = data.write_new(record);
    ASSERT_TRUE(status.ok()) << std::string(status.code, 2) << " " << status.detail;
    EXPECT_EQ(key_of(record), collision.given) << "the key taken is left in the record";
    ActivityRecord stored = make_record(collision.given);
    ASSERT_TRUE(data.read_by_key(stored.key_text(), stored).ok());
    EXPECT_EQ(std::string(stored.activity_name, 3), "NEW");
    data.close();
    EXPECT_EQ(stored_keys(path).size(), collision.stored.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, DataFileNewActivity, testing::ValuesIn(kKeyCollisions),
                         [](const testing::TestParamInfo<KeyCollision>& info) { return info.param.name; });

TEST(DataFileNewActivity, APlainWriteStillRefusesATakenKey) {
    ScratchDirectory directory;
    SqliteStore data;
    ASSERT_TRUE(data.open(directory.file("ORVIKS.DAT"), OpenMode::read_write).ok());
    ASSERT_TRUE(data.write(make_record("10000000")).ok());
    const FileStatus status = data.write(make_record("10000000"));
    EXPECT_EQ(std::string(status.code, 2), "22");
}

// A file of three records, read by this program, then changed by another.
class DataFileConflict : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mine.open(path, OpenMode::read_write).ok());
        for (const char* key : {"10000000", "20000000", "30000000"})
            ASSERT_TRUE(mine.write(make_record(key, "N" + std::string(key, 1))).ok());
        ASSERT_TRUE(theirs.open(path, OpenMode::read_write).ok());
        ASSERT_TRUE(mine.read_next(as_read).ok());
        ASSERT_TRUE(mine.read_next(as_read).ok());
        ASSERT_EQ(key_of(as_read), "20000000");
    }

    ActivityRecord changed(const ActivityRecord& record, const std::string& description) {
        ActivityRecord copy = record;
        test::fill(copy.description, sizeof copy.description, description);
        return copy;
    }

    std::string stored_description(const std::string& key) {
        ActivityRecord record = make_record(key);
        if (!theirs.read_by_key(record.key_text(), record).ok()) return "(none)";
        return std::string(record.description, 6);
    }

    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore mine, theirs;
    ActivityRecord as_read;
};

TEST_F(DataFileConflict, RewriteOfTheRecordAsReadStoresItAndKeepsThePosition) {
    ASSERT_TRUE(mine.rewrite(changed(as_read, "mine  "), as_read).ok());
    EXPECT_EQ(stored_description("20000000"), "mine  ");
    ActivityRecord record;
    ASSERT_TRUE(mine.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
    ASSERT_TRUE(mine.read_previous(record).ok());
    EXPECT_EQ(key_of(record), "20000000");
}

TEST_F(DataFileConflict, RewriteOfARecordChangedElsewhereIsRefusedAndTheirsStays) {
    ASSERT_TRUE(theirs.rewrite(changed(as_read, "theirs")).ok());
    const FileStatus status = mine.rewrite(changed(as_read, "mine  "), as_read);
    EXPECT_EQ(std::string(status.code, 2), "24");
    EXPECT_TRUE(status.changed_elsewhere());
    EXPECT_TRUE(status.invalid_key()) << "a '2' status, never a fatal one";
    EXPECT_EQ(stored_description("20000000"), "theirs");

    // Stored over theirs on purpose, against the record as it now stands.
    ActivityRecord now = make_record("20000000");
    ASSERT_TRUE(theirs.read_by_key(now.key_text(), now).ok());
    ASSERT_TRUE(mine.rewrite(changed(as_read, "mine  "), now).ok());
    EXPECT_EQ(stored_description("20000000"), "mine  ");
}

TEST_F(DataFileConflict, RewriteOfARecordDeletedElsewhereIsRefusedAndNotAddedBack) {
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

TEST_F(DataFileConflict, DeleteOfTheRecordAsReadRemovesItAndReadNextGoesOn) {
    ASSERT_TRUE(mine.delete_record(as_read, as_read).ok());
    EXPECT_EQ(stored_description("20000000"), "(none)");
    ActivityRecord record;
    ASSERT_TRUE(mine.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
}

TEST_F(DataFileConflict, DeleteOfARecordChangedOrDeletedElsewhereIsRefused) {
    ASSERT_TRUE(theirs.rewrite(changed(as_read, "theirs")).ok());
    FileStatus status = mine.delete_record(as_read, as_read);
    EXPECT_TRUE(status.changed_elsewhere()) << std::string(status.code, 2);
    EXPECT_EQ(stored_description("20000000"), "theirs");

    ASSERT_TRUE(theirs.delete_record(as_read).ok());
    status = mine.delete_record(as_read, as_read);
    EXPECT_TRUE(status.no_such_record()) << std::string(status.code, 2);
    EXPECT_EQ(stored_keys(path), (std::vector<std::string>{"10000000", "30000000"}));
}

}  // namespace
}  // namespace orviks
