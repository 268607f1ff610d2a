// The data file as a file: created when missing (only for reading and
// writing), foreign files refused untouched, every change committed before
// the call returns, a locked file waited for, no lock held between calls, and
// the statuses of operations out of place.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "activity/sqlite_store.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::file_exists;
using test::key_of;
using test::make_record;
using test::read_bytes;
using test::ScratchDirectory;
using test::stored_keys;
using test::write_bytes;

// Runs SQL on a connection of its own, failing the test on an error.
void run_sql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

sqlite3* open_raw(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void make_foreign_database(const std::string& path, const char* application_id_pragma) {
    sqlite3* db = open_raw(path);
    run_sql(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body BLOB)");
    run_sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                " INSERT INTO notes (body) SELECT randomblob(300) FROM n");
    if (application_id_pragma) run_sql(db, application_id_pragma);
    sqlite3_close(db);
}

// A foreign database with a hot journal beside it: copies of the database
// and its rollback journal taken in the middle of a change that had already
// spilled into the database file. SQLite, opening it, would roll the journal
// back into the file.
void make_foreign_database_with_hot_journal(const ScratchDirectory& directory,
                                            const std::string& path) {
    const std::string source = directory.file("source.db");
    make_foreign_database(source, nullptr);
    sqlite3* db = open_raw(source);
    run_sql(db, "PRAGMA cache_size = 2");
    run_sql(db, "BEGIN");
    run_sql(db, "UPDATE notes SET body = randomblob(300)");
    std::filesystem::copy_file(source, path);
    std::filesystem::copy_file(source + "-journal", path + "-journal");
    run_sql(db, "ROLLBACK");
    sqlite3_close(db);
    std::filesystem::remove(source);
}

std::string random_bytes(size_t count) {
    std::mt19937 generator(178);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

struct ForeignFile {
    const char* name;
    void (*make)(const ScratchDirectory&, const std::string&);
};

void PrintTo(const ForeignFile& file, std::ostream* out) { *out << file.name; }

const ForeignFile kForeignFiles[] = {
    {"text_file", [](const ScratchDirectory&, const std::string& path) {
         write_bytes(path, "Activities for March\r\nDentist 10:00\r\n");
     }},
    {"random_bytes", [](const ScratchDirectory&, const std::string& path) {
         write_bytes(path, random_bytes(8192));
     }},
    {"short_file_with_the_sqlite_magic", [](const ScratchDirectory&, const std::string& path) {
         write_bytes(path, std::string("SQLite format 3\0", 16) + "and then nothing");
     }},
    {"another_sqlite_database", [](const ScratchDirectory&, const std::string& path) {
         make_foreign_database(path, nullptr);
     }},
    {"sqlite_database_of_another_application", [](const ScratchDirectory&, const std::string& path) {
         make_foreign_database(path, "PRAGMA application_id = 305419896");
     }},
    {"foreign_database_with_a_hot_journal", make_foreign_database_with_hot_journal},
};

class ForeignFileRefusal
    : public testing::TestWithParam<std::tuple<ForeignFile, OpenMode>> {};

TEST_P(ForeignFileRefusal, IsRefusedAndKeepsItsExactBytes) {
    const auto& [foreign, mode] = GetParam();
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    foreign.make(directory, path);
    const std::vector<std::string> names_before = directory.names();
    std::vector<std::string> contents_before;
    for (const std::string& name : names_before) contents_before.push_back(read_bytes(directory.file(name)));

    SqliteStore data;
    const FileStatus status = data.open(path, mode);
    EXPECT_TRUE(status.failed()) << std::string(status.code, 2);
    EXPECT_NE(status.detail.find("not an ORVIKS data file"), std::string::npos) << status.detail;
    EXPECT_FALSE(data.is_open());

    EXPECT_EQ(directory.names(), names_before) << "no journal or log is left behind";
    for (size_t i = 0; i < names_before.size(); ++i)
        EXPECT_EQ(read_bytes(directory.file(names_before[i])), contents_before[i]) << names_before[i];
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileRefusal,
    testing::Combine(testing::ValuesIn(kForeignFiles),
                     testing::Values(OpenMode::read_write, OpenMode::read_only)),
    [](const testing::TestParamInfo<std::tuple<ForeignFile, OpenMode>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == OpenMode::read_write ? "_read_write" : "_read_only");
    });

TEST(ForeignFileRefusal, TheHotJournalFixtureIsOneSqliteWouldRollBack) {
    // Without the look at the header, SQLite itself changes such a file.
    ScratchDirectory directory;
    const std::string path = directory.file("foreign.db");
    make_foreign_database_with_hot_journal(directory, path);
    const std::string before = read_bytes(path);
    sqlite3* db = open_raw(path);
    run_sql(db, "SELECT count(*) FROM notes");
    sqlite3_close(db);
    EXPECT_NE(read_bytes(path), before);
}

TEST(DataFileOpen, ReadingAndWritingCreatesAMissingFileMarkedAsOurs) {
    ScratchDirectory directory;
    const std::string path = directory.file("NEW.DAT");
    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    EXPECT_TRUE(data.created_file());
    ActivityRecord record;
    EXPECT_EQ(data.read_next(record).first(), '1');
    EXPECT_EQ(data.read_previous(record).first(), '1');
    ASSERT_TRUE(data.close().ok());

    // The application_id is in the file's own header, not only in a log.
    const std::string header = read_bytes(path).substr(0, 100);
    EXPECT_EQ(header.substr(68, 4), "ORVK");
    EXPECT_EQ(header.substr(18, 2), std::string("\x02\x02", 2)) << "write-ahead log mode";

    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    EXPECT_FALSE(data.created_file());
    data.close();
}

TEST(DataFileOpen, ReadingOnlyNeverCreatesAFile) {
    ScratchDirectory directory;
    const std::string path = directory.file("MISSING.DAT");
    SqliteStore data;
    const FileStatus status = data.open(path, OpenMode::read_only);
    EXPECT_TRUE(status.failed());
    EXPECT_FALSE(data.is_open());
    EXPECT_TRUE(directory.names().empty());
}

TEST(DataFileOpen, AnEmptyFileIsANewDataFile) {
    ScratchDirectory directory;
    const std::string path = directory.file("EMPTY.DAT");
    write_bytes(path, "");

    // Read only: a file of no records, and the file is not written.
    SqliteStore reader;
    ASSERT_TRUE(reader.open(path, OpenMode::read_only).ok());
    ActivityRecord record = make_record("12000000", "A");
    EXPECT_EQ(reader.read_next(record).first(), '1');
    EXPECT_EQ(reader.start_greater(kActivityNameKey, key_field(make_record("        "), kActivityNameKey)).first(), '2');
    EXPECT_EQ(reader.read_by_key(record.key_text(), record).first(), '2');
    EXPECT_TRUE(reader.write(record).failed());
    reader.close();
    EXPECT_EQ(read_bytes(path), "");
    EXPECT_EQ(directory.names(), std::vector<std::string>{"EMPTY.DAT"});

    // Reading and writing: it becomes a data file.
    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    EXPECT_FALSE(data.created_file());
    ASSERT_TRUE(data.write(record).ok());
    data.close();
    EXPECT_EQ(read_bytes(path).substr(68, 4), "ORVK");
    EXPECT_EQ(stored_keys(path), std::vector<std::string>{"12000000"});
}

TEST(DataFileOpen, ADirectoryIsRefused) {
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.file("DIR.DAT"));
    SqliteStore data;
    EXPECT_TRUE(data.open(directory.file("DIR.DAT"), OpenMode::read_write).failed());
    EXPECT_TRUE(data.open(directory.file("DIR.DAT"), OpenMode::read_only).failed());
}

TEST(DataFileStatus, OperationsOutOfPlaceFail) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore data;
    ActivityRecord record = make_record("12000000", "A");
    // On a closed file, every operation fails.
    EXPECT_TRUE(data.close().failed());
    EXPECT_TRUE(data.read_next(record).failed());
    EXPECT_TRUE(data.read_previous(record).failed());
    EXPECT_TRUE(data.read_by_key(record.key_text(), record).failed());
    EXPECT_TRUE(data.start_equal(kActivityNameKey, key_field(record, kActivityNameKey)).failed());
    EXPECT_TRUE(data.start_greater(kActivityNameKey, key_field(record, kActivityNameKey)).failed());
    EXPECT_TRUE(data.write(record).failed());
    EXPECT_TRUE(data.rewrite(record).failed());
    EXPECT_TRUE(data.delete_record(record).failed());

    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    EXPECT_TRUE(data.open(path, OpenMode::read_write).failed()) << "open twice";
    EXPECT_TRUE(data.is_open()) << "the first open stays";
    ASSERT_TRUE(data.write(record).ok());
    ASSERT_TRUE(data.close().ok());
    EXPECT_FALSE(data.is_open());

    // Opened for reading only: the records are never written.
    ASSERT_TRUE(data.open(path, OpenMode::read_only).ok());
    ActivityRecord changed = record;
    test::fill(changed.description, sizeof changed.description, "changed");
    EXPECT_TRUE(data.write(make_record("13000000")).failed());
    EXPECT_TRUE(data.rewrite(changed).failed());
    EXPECT_TRUE(data.delete_record(record).failed());
    ActivityRecord stored = make_record("12000000");
    ASSERT_TRUE(data.read_by_key(stored.key_text(), stored).ok());
    EXPECT_EQ(0, std::memcmp(stored.bytes(), record.bytes(), ActivityRecord::kSize));
    data.close();
    EXPECT_EQ(stored_keys(path), std::vector<std::string>{"12000000"});
}

TEST(DataFileStatus, KeysCompareByteByByteOverTheirFullLength) {
    // Bytes above 127 sort after ASCII, a blank before letters, and case
    // matters: the order is that of the bytes, not of any collation.
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore data;
    ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
    const char* names[] = {"\xC9t\xE9", "abc", "Abc", "Ab", "Ab c", "AB"};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(data.write(make_record("1000000" + std::to_string(i), names[i])).ok());
    ASSERT_TRUE(data.start_greater(kActivityNameKey, key_field(make_record("        ", std::string(10, '\0')), kActivityNameKey)).ok());
    std::vector<std::string> order;
    ActivityRecord record;
    while (data.read_next(record).ok()) order.push_back(key_of(record));
    // "AB", "Ab", "Ab c", "Abc", "abc", "\xC9t\xE9", each blank padded.
    EXPECT_EQ(order, (std::vector<std::string>{"10000005", "10000003", "10000004", "10000002",
                                               "10000001", "10000000"}));
    data.close();
}

// Runs `child` in a forked process, which ends with SIGKILL (no close, no
// exit handlers), and checks that it did.
void run_and_kill(const std::function<void()>& child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        child();
        raise(SIGKILL);
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST(DataFileDurability, EveryChangeIsCommittedWhenTheCallReturns) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    run_and_kill([&] {
        SqliteStore data;
        ActivityRecord first = make_record("10000000", "A");
        if (!data.open(path, OpenMode::read_write).ok() || !data.write(first).ok() ||
            !data.write(make_record("20000000", "B")).ok())
            _exit(1);
        test::fill(first.description, sizeof first.description, "rewritten");
        if (!data.rewrite(first).ok() || !data.delete_record(make_record("20000000")).ok())
            _exit(1);
        raise(SIGKILL);  // with the file open and nothing checkpointed
    });
    EXPECT_TRUE(file_exists(path + "-wal"));
    SqliteStore reader;
    ASSERT_TRUE(reader.open(path, OpenMode::read_only).ok());
    ActivityRecord record;
    ASSERT_TRUE(reader.read_next(record).ok());
    EXPECT_EQ(key_of(record), "10000000");
    EXPECT_EQ(std::string(record.description, 9), "rewritten");
    EXPECT_EQ(reader.read_next(record).first(), '1');
    reader.close();
    EXPECT_EQ(test::integrity_check(path), "ok");
}

TEST(DataFileSharing, AWriterWaitsForAnotherProgramsCommitAndAReaderDoesNot) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    {
        SqliteStore data;
        ASSERT_TRUE(data.open(path, OpenMode::read_write).ok());
        ASSERT_TRUE(data.write(make_record("10000000", "A")).ok());
        data.close();
    }
    SqliteStore writer, reader;
    ASSERT_TRUE(writer.open(path, OpenMode::read_write).ok());
    ASSERT_TRUE(reader.open(path, OpenMode::read_only).ok());

    std::promise<void> locked;
    std::thread other([&] {
        sqlite3* db = open_raw(path);
        run_sql(db, "BEGIN IMMEDIATE");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        run_sql(db, "COMMIT");
        sqlite3_close(db);
    });
    locked.get_future().wait();
    ActivityRecord record;
    EXPECT_TRUE(reader.read_next(record).ok()) << "the log lets a reader read during a write";
    const FileStatus written = writer.write(make_record("20000000", "B"));
    other.join();
    EXPECT_TRUE(written.ok()) << std::string(written.code, 2) << " " << written.detail;
    writer.close();
    reader.close();
    EXPECT_EQ(stored_keys(path), (std::vector<std::string>{"10000000", "20000000"}));
}

TEST(DataFileSharing, APositionHoldsNoReadBetweenCalls) {
    ScratchDirectory directory;
    const std::string path = directory.file("ORVIKS.DAT");
    SqliteStore writer, reader;
    ASSERT_TRUE(writer.open(path, OpenMode::read_write).ok());
    for (const char* key : {"10000000", "30000000"}) ASSERT_TRUE(writer.write(make_record(key)).ok());
    ASSERT_TRUE(reader.open(path, OpenMode::read_only).ok());
    ActivityRecord record;
    ASSERT_TRUE(reader.read_next(record).ok());

    // While the reader stands at its first record, the log can be emptied
    // completely (no snapshot is held), and a record written in between is
    // read next.
    ASSERT_TRUE(writer.write(make_record("20000000")).ok());
    sqlite3* db = open_raw(path);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << "the checkpoint was not blocked";
    sqlite3_finalize(statement);
    sqlite3_close(db);

    ASSERT_TRUE(reader.read_next(record).ok());
    EXPECT_EQ(key_of(record), "20000000");
    ASSERT_TRUE(reader.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
}

}  // namespace
}  // namespace orviks
