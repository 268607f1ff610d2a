// The adds of an import: streamed one by one into one transaction, or moved
// whole from a new data file that another program's file took the place of.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "activity/sqlite_connection.h"
#include "activity/sqlite_store.h"
#include "activity/sqlite_store_state.h"
#include "base/worker_threads.h"

namespace orviks {

using namespace sqlite_store_detail;

namespace {

// The page cache of a batch: enough to keep the tree pages an insert passes
// through, so that pages are written once and never read back. SQLite takes
// the memory as it needs it and gives it back at the end of the batch.
constexpr const char* kBatchCacheSql = "PRAGMA cache_size = -262144";  // KiB: 256 MB
constexpr const char* kDefaultCacheSql = "PRAGMA cache_size = -2000";
// The indexes are built by sorting their entries in runs of the page
// cache's size, three helper threads sorting while the table is read;
// small runs sorted side by side are quicker here than a few large ones
// (runs of 1 MB took 0.33 s at 100,000 records where runs of 2 MB took
// 0.42 s and runs of 64 MB longer still).
constexpr const char* kIndexBuildCacheSql = "PRAGMA cache_size = -1000";
constexpr const char* kIndexBuildThreadsSql = "PRAGMA threads = 3";
constexpr const char* kDefaultThreadsSql = "PRAGMA threads = 0";
constexpr const char* kNoLogSql = "PRAGMA journal_mode = DELETE";
constexpr const char* kAnyRecordSql = "SELECT EXISTS (SELECT 1 FROM activity)";

int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

// The batch of an import. Its records take the write orders after the
// counter as it stood when the batch began, one by one, so that a stored
// record whose order is above that start came from this batch, and its
// order tells which record of it that was. A batch into an empty table
// drops the alternate keys' indexes and builds them at the commit, from all
// its rows at once; the primary key stays, so that a record_key met twice
// is refused as it is added.
FileStatus SqliteStore::begin_batch() {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    if (s.batch) return make_status("48", "a batch is under way already");
    sqlite3* db = s.db.get();
    auto transaction = std::make_unique<sqlite::WriteTransaction>(db);
    if (!transaction->begun()) return s.storage_failure("cannot be written");
    {
        StatementUse use(s.last_order);
        if (use.step() != SQLITE_ROW) return s.storage_failure("cannot be written");
        s.batch_start = use.column_int64(0);
    }
    bool empty = false;
    {
        const Statement any_record(db, kAnyRecordSql);
        if (!any_record) return s.storage_failure("cannot be written");
        StatementUse use(any_record);
        if (use.step() != SQLITE_ROW) return s.storage_failure("cannot be written");
        empty = use.column_int64(0) == 0;
    }
    if (run(db, kBatchCacheSql) != SQLITE_OK ||
        (empty && sqlite::drop_key_indexes(db) != SQLITE_OK)) {
        const FileStatus failure = s.storage_failure("cannot be written");
        s.end_batch();  // the transaction rolls back as it goes
        return failure;
    }
    s.batch_builds_indexes = empty;
    s.batch_count = 0;
    s.batch = std::move(transaction);
    return success();
}

namespace {

// Has the kernel start writing the file's pages to disk, on threads of
// their own (handing the pages over may wait for the disk's queue), not
// waiting for the disk itself; nothing is lost when it cannot.
class Writebacks {
public:
    explicit Writebacks(const std::string& file_name) : file_name_(file_name) {}
    ~Writebacks() {
        for (std::thread& thread : threads_) thread.join();
    }
    Writebacks(const Writebacks&) = delete;
    Writebacks& operator=(const Writebacks&) = delete;

    void start() {
        threads_.emplace_back([this] {
            take_no_signals();
            const int fd = ::open(file_name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) return;
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        });
    }

private:
    const std::string& file_name_;
    std::vector<std::thread> threads_;
};

}  // namespace

// The alternate keys' indexes over every row of the batch. What is in the
// file after each index goes on to the disk while the next is built, so
// that the commit's sync has less left to wait for.
int SqliteStore::State::build_key_indexes() {
    sqlite3* connection = db.get();
    int result = run(connection, kIndexBuildCacheSql);
    if (result == SQLITE_OK) result = run(connection, kIndexBuildThreadsSql);
    Writebacks writebacks(file_name);
    if (result == SQLITE_OK) result = sqlite::create_key_indexes(connection, [&writebacks] { writebacks.start(); });
    return result;
}

// After a batch, committed or not: the connection's usual cache again.
void SqliteStore::State::end_batch() {
    batch.reset();
    batch_builds_indexes = false;
    sqlite3* connection = db.get();
    run(connection, kDefaultCacheSql);
    run(connection, kDefaultThreadsSql);
    sqlite3_db_release_memory(connection);
}

FileStatus SqliteStore::add_to_batch(const ActivityRecord& record, BatchRefusal& refused) {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    const int inserted = s.insert_record(record, s.batch_start + s.batch_count + 1);
    if (inserted == SQLITE_DONE) {
        ++s.batch_count;
        return success();
    }
    if (!is_duplicate_key(inserted)) return s.storage_failure("cannot be written");
    const std::string key = key_bytes(record, kPrimaryKey);
    StatementUse use(s.order_of_key);
    use.bind_blob(1, key.data(), static_cast<int>(key.size()));
    if (use.step() != SQLITE_ROW) return s.storage_failure("cannot be written");
    const int64_t order = use.column_int64(0);
    refused.number = static_cast<size_t>(s.batch_count) + 1;
    refused.record = record;
    refused.earlier = order > s.batch_start ? static_cast<size_t>(order - s.batch_start) : 0;
    return make_status("22");
}

// Each record is stored or refused as it is added.
FileStatus SqliteStore::settle_batch(BatchRefusal&) {
    if (!state_->batch) return make_status("48", "no batch is under way");
    return success();
}

FileStatus SqliteStore::commit_batch(BatchRefusal&) {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    {
        StatementUse use(s.set_last_order);
        use.bind_int64(1, s.batch_start + s.batch_count);
        if (use.step() != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    const int built = s.batch_builds_indexes ? s.build_key_indexes() : SQLITE_OK;
    const int committed = built == SQLITE_OK ? s.batch->commit() : built;

    if (committed != SQLITE_OK) {
        const FileStatus failure = s.storage_failure("cannot be written");
        s.end_batch();
        return failure;
    }
    s.end_batch();
    return success();
}

FileStatus SqliteStore::open_unpublished(const std::string& file_name) {
    const FileStatus opened = open(file_name, OpenMode::read_write_existing);
    if (!opened.ok()) return opened;
    State& s = *state_;
    if (run(s.db.get(), kNoLogSql) != SQLITE_OK) {
        const FileStatus failure = s.storage_failure("cannot be opened");
        s.close_connection();
        return failure;
    }
    s.unpublished = true;
    return success();
}

void SqliteStore::abandon_batch() {
    if (state_->batch) state_->end_batch();
}

namespace {

constexpr const char* kAttachSql = "ATTACH DATABASE ?1 AS incoming";
constexpr const char* kDetachSql = "DETACH DATABASE incoming";
constexpr const char* kFirstTakenSql =
    "SELECT n.name_order, n.record FROM incoming.activity AS n"
    " WHERE EXISTS (SELECT 1 FROM main.activity AS m WHERE m.record_key = n.record_key)"
    " ORDER BY n.name_order LIMIT 1";
constexpr const char* kAddIncomingSql =
    "INSERT INTO main.activity (record_key, activity_name, name_order, assigned_to, assignee_order,"
    " location, location_order, record)"
    " SELECT record_key, activity_name, name_order + ?1, assigned_to, assignee_order + ?1,"
    " location, location_order + ?1, record FROM incoming.activity";
constexpr const char* kIncomingLastOrderSql = "SELECT last_order FROM incoming.write_counter";

// The other data file attached to the connection while this lives, read only.
class Attached {
public:
    Attached(sqlite3* db, const std::string& file_name) : db_(db) {
        Statement attach(db, kAttachSql);
        if (!attach) return;
        StatementUse use(attach);
        use.bind_text(1, sqlite::uri_of(file_name) + "?mode=ro");
        attached_ = use.step() == SQLITE_DONE;
    }
    ~Attached() {
        if (attached_) sqlite3_exec(db_, kDetachSql, nullptr, nullptr, nullptr);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool attached() const { return attached_; }

private:
    sqlite3* db_;
    bool attached_ = false;
};

}  // namespace

FileStatus SqliteStore::add_all_of(const std::string& new_file, size_t& added, ActivityRecord& refused,
                                size_t& refused_number) {
    State& s = *state_;
    added = 0;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    if (s.batch) return make_status("48", "a batch is under way already");
    sqlite3* db = s.db.get();
    const Attached attached(db, new_file);
    if (!attached.attached()) return s.storage_failure("cannot be written");
    sqlite::WriteTransaction transaction(db);
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    const Statement first_taken(db, kFirstTakenSql), add(db, kAddIncomingSql),
        incoming_last(db, kIncomingLastOrderSql);
    if (!first_taken || !add || !incoming_last) return s.storage_failure("cannot be written");
    {
        StatementUse use(first_taken);
        const int stepped = use.step();
        if (stepped == SQLITE_ROW) {
            const std::string_view bytes = use.column_blob(1);
            const FileStatus copied = copy_stored_record(bytes, refused);
            if (!copied.ok()) return copied;
            refused_number = static_cast<size_t>(use.column_int64(0));
            return make_status("22");
        }
        if (stepped != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    int64_t incoming_count = 0;
    {
        StatementUse use(incoming_last);
        if (use.step() != SQLITE_ROW) return s.storage_failure("cannot be written");
        incoming_count = use.column_int64(0);
    }
    const int64_t last = s.take_write_orders(incoming_count);
    if (last < 0) return s.storage_failure("cannot be written");
    {
        StatementUse use(add);
        use.bind_int64(1, last - incoming_count);
        if (use.step() != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    added = static_cast<size_t>(sqlite3_changes64(db));
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    return success();
}

}  // namespace orviks
