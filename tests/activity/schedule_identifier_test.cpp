// The schedule identifier a data file keeps for calendar exports: kept once
// and then for good, never by a read-only open; and the data files of layout
// version 1, from before it, read as they are and upgraded at their first
// read-write open with their records intact.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::make_record;
using test::read_bytes;
using test::ScratchDirectory;
using test::stored_keys;

// The complete layout of a data file of version 1, as those releases wrote it.
constexpr const char* kVersion1Layout =
    "CREATE TABLE activity ("
    " record_key BLOB NOT NULL PRIMARY KEY,"
    " activity_name BLOB NOT NULL, name_order INTEGER NOT NULL,"
    " assigned_to BLOB NOT NULL, assignee_order INTEGER NOT NULL,"
    " location BLOB NOT NULL, location_order INTEGER NOT NULL,"
    " record BLOB NOT NULL"
    ") WITHOUT ROWID;"
    "CREATE INDEX activity_by_name ON activity (activity_name, name_order);"
    "CREATE INDEX activity_by_assignee ON activity (assigned_to, assignee_order);"
    "CREATE INDEX activity_by_location ON activity (location, location_order);"
    "CREATE TABLE write_counter (last_order INTEGER NOT NULL);"
    "INSERT INTO write_counter VALUES (1);"
    "PRAGMA application_id = 1330796107;";

// sqlite3_exec runs every statement in the string, which lets the whole layout go in with one
// call. A failed ASSERT returns from this helper alone: the test is marked as failed, but the
// caller carries on with its next line.
void run_sql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// A data file of version 1 holding one record (key 12000000), with the
// user_version given; `extra_sql` runs after the layout.
void make_version_1_file(const std::string& path, int user_version, const std::string& extra_sql = "") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    run_sql(db, "PRAGMA journal_mode = WAL");
    run_sql(db, kVersion1Layout);
    run_sql(db, "PRAGMA user_version = " + std::to_string(user_version));
    const ActivityRecord record = make_record("12000000", "CHECKUP", "ANNA", "CLINIC");
    sqlite3_stmt* insert = nullptr;
    // The literal 1 after each of the three alternate keys is the write order of this record. It
    // agrees with the last_order of 1 that the layout puts into write_counter, so the file looks
    // as if exactly one write had been made.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO activity VALUES (?1, ?2, 1, ?3, 1, ?4, 1, ?5)", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    // The columns are declared BLOB, and a blob never compares equal to a text in SQLite, so the
    // keys have to be bound as blobs. The widths are given outright, 8 for the record key and 10
    // for each alternate key, and blanks at the end count as part of the value.
    sqlite3_bind_blob(insert, 1, record.record_key, 8, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, record.activity_name, 10, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 3, record.assigned_to, 10, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 4, record.location, 10, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 5, record.bytes(), ActivityRecord::kSize, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    // Runs last, so that a case with extra SQL differs from a proper file of version 1 only by
    // what that SQL adds.
    if (!extra_sql.empty()) run_sql(db, extra_sql);
    // Closing the last connection moves the write-ahead log into the main file. The bytes a test
    // compares afterwards therefore hold the layout and the record, not just an early part of
    // them.
    sqlite3_close(db);
}

// Asks SQLite directly instead of going through the store, so the number is the one in the file
// and not the store's view of it. Any failure gives -1, which no test here expects as a version.
int user_version_of(const std::string& path) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        // After a failed prepare the statement is still null, and finalizing null does nothing, so
        // this needs no check of its own.
        sqlite3_finalize(statement);
    }
    // sqlite3_open_v2 usually hands out a connection even when it fails, so the close stands
    // outside the check and runs on both paths.
    sqlite3_close(db);
    return version;
}

// Reads with a store of its own, opened for reading, so the answer comes from the file and not
// from the state of the store under test. A failure comes back as a text in parentheses, which
// shows up in the failed comparison; an empty result means that the file was read and holds no
// identifier.
std::string identifier_of(const std::string& path) {
    SqliteStore data;
    std::string identifier = "(cannot open)";
    if (!data.open(path, OpenMode::read_only).ok()) return identifier;
    if (!data.read_schedule_identifier(identifier).ok()) identifier = "(cannot read)";
    data.close();
    return identifier;
}

TEST(ScheduleIdentifier, TheFirstOneKeptStandsForGood) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    // The string starts out filled, so the empty result below proves that the read sets it and
    // does not merely leave it alone.
    std::string identifier = "x";
    ASSERT_TRUE(data.read_schedule_identifier(identifier).ok());
    EXPECT_EQ(identifier, "") << "a new data file has none";

    identifier = "first";
    // The argument works both ways: it carries the offer in and comes back as the identifier that
    // stands. With nothing kept yet the offer itself is kept, so "first" returns unchanged;
    // further down "second" goes in and "first" comes out.
    ASSERT_TRUE(data.keep_schedule_identifier(identifier).ok());
    EXPECT_EQ(identifier, "first");
    data.close();

    // Another program offering its own gets the kept one back.
    ASSERT_TRUE(data.open(path, OpenMode::read_write_existing).ok());
    identifier = "second";
    ASSERT_TRUE(data.keep_schedule_identifier(identifier).ok());
    EXPECT_EQ(identifier, "first");
    data.close();
    EXPECT_EQ(identifier_of(path), "first");
}

TEST(ScheduleIdentifier, AReadOnlyOpenNeverKeepsOne) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore data;
    // This open creates the file; the read-only open after it needs one that exists.
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    data.close();
    ASSERT_TRUE(data.open(path, OpenMode::read_only).ok());
    std::string identifier = "mine";
    EXPECT_TRUE(data.keep_schedule_identifier(identifier).failed());
    data.close();
    // The refusal alone would not show that nothing was stored, so the file is read again and must
    // still have no identifier.
    EXPECT_EQ(identifier_of(path), "");

    std::string none;
    EXPECT_TRUE(data.read_schedule_identifier(none).failed()) << "a closed store";
}

TEST(LayoutVersion1, IsReadAsItIsWhenOpenedReadOnly) {
    ScratchDirectory directory;
    const std::string path = directory.file("OLD.DAT");
    make_version_1_file(path, 1);
    // Taken before the store touches the file, to be compared after the close: a read-only open
    // may neither upgrade the layout nor change a single byte.
    const std::string before = read_bytes(path);

    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_only).ok());
    ActivityRecord record;
    ASSERT_TRUE(data.read_next(record).ok());
    EXPECT_EQ(std::string(record.key_text()), "12000000");
    std::string identifier = "x";
    ASSERT_TRUE(data.read_schedule_identifier(identifier).ok());
    EXPECT_EQ(identifier, "");
    data.close();
    EXPECT_EQ(user_version_of(path), 1);
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole data files.
    EXPECT_TRUE(read_bytes(path) == before);
}

TEST(LayoutVersion1, IsUpgradedAtItsFirstReadWriteOpen) {
    ScratchDirectory directory;
    const std::string path = directory.file("OLD.DAT");
    make_version_1_file(path, 1);

    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write_existing).ok());
    // The store is still open here and nothing has been written through it, so the upgrade has to
    // be complete, and visible to a second connection, when open returns.
    EXPECT_EQ(user_version_of(path), 2);
    std::string identifier = "kept";
    ASSERT_TRUE(data.keep_schedule_identifier(identifier).ok());
    // The write order goes on from where version 1 left it.
    ASSERT_TRUE(data.write(make_record("13000000", "CHECKUP")).ok());
    // Both records have the name CHECKUP, so under this key they are ranked by write order. The
    // old record holds order 1 and must come first; the new one must have been given a later order
    // for the reads below to find it second.
    ASSERT_TRUE(data.start_equal(kActivityNameKey, key_field(make_record("", "CHECKUP"), kActivityNameKey)).ok());
    ActivityRecord record;
    ASSERT_TRUE(data.read_next(record).ok());
    EXPECT_EQ(std::string(record.key_text()), "12000000");
    ASSERT_TRUE(data.read_next(record).ok());
    EXPECT_EQ(std::string(record.key_text()), "13000000");
    data.close();

    EXPECT_EQ(stored_keys(path), (std::vector<std::string>{"12000000", "13000000"}));
    EXPECT_EQ(identifier_of(path), "kept");
    EXPECT_EQ(test::integrity_check(path), "ok");
}

TEST(LayoutVersion1, ALayoutAndAVersionThatDoNotBelongTogetherAreRefused) {
    // Each case starts from the version 1 layout and breaks the agreement between tables and
    // user_version in one way. The number in parentheses in a refusal is the user_version found:
    // the bare layout marked 2 is refused with (2), and the layout with the identifier table
    // marked 1 with (1).
    struct Case {
        const char* name;
        int user_version;
        const char* extra_sql;
        const char* refusal;
    } cases[] = {
        {"version 1 layout marked 2", 2, "", "a data file of another version (2)"},
        {"version 2 layout marked 1", 1,
         "CREATE TABLE schedule_identifier ( id INTEGER PRIMARY KEY CHECK (id = 1), identifier TEXT NOT NULL);",
         "a data file of another version (1)"},
        {"a later version", 3, "", "a data file of another version (3)"},
        {"version 1 with a table of its own", 1, "CREATE TABLE notes (body TEXT);",
         "not an ORVIKS data file: it holds the table \"notes\", which is not ours"},
    };
    for (const Case& c : cases) {
        ScratchDirectory directory;
        const std::string path = directory.file("OTHER.DAT");
        make_version_1_file(path, c.user_version, c.extra_sql);
        const std::string before = read_bytes(path);
        // Both modes have to refuse with the same code and text. Reading and writing is the mode
        // that would upgrade a proper version 1 file, so it is the one that puts the byte
        // comparison after the loop to the test.
        for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
            SqliteStore data;
            const FileStatus status = data.open(path, mode);
            EXPECT_TRUE(status.failed()) << c.name;
            EXPECT_EQ(status.code[0], '3') << c.name;
            EXPECT_EQ(status.code[1], '9') << c.name;
            EXPECT_EQ(status.detail, c.refusal) << c.name;
        }
        EXPECT_TRUE(read_bytes(path) == before) << c.name << ": never written";
    }
}

}  // namespace
}  // namespace orviks
