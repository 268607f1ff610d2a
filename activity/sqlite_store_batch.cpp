// The adds of an import: streamed one by one into one transaction, or moved
// whole from a new data file that another program's file took the place of.
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "activity/sqlite_store.h"
#include "activity/sqlite_store_state.h"

namespace orviks {

using namespace sqlite_store_detail;

// The batch of an import. Its records take the write orders after the
// counter as it stood when the batch began, one by one, so that a stored
// record whose order is above that start came from this batch, and its
// order tells which record of it that was.
FileStatus SqliteStore::begin_batch() {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    if (s.batch) return make_status("48", "a batch is under way already");
    auto transaction = std::make_unique<sqlite::WriteTransaction>(s.db.get());
    if (!transaction->begun()) return s.storage_failure("cannot be written");
    StatementUse use(s.last_order);
    if (use.step() != SQLITE_ROW) return s.storage_failure("cannot be written");
    s.batch_start = use.column_int64(0);
    s.batch_count = 0;
    s.batch = std::move(transaction);
    return success();
}

FileStatus SqliteStore::add_to_batch(const ActivityRecord& record, size_t& earlier) {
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
    earlier = order > s.batch_start ? static_cast<size_t>(order - s.batch_start) : 0;
    return make_status("22");
}

FileStatus SqliteStore::commit_batch() {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    {
        StatementUse use(s.set_last_order);
        use.bind_int64(1, s.batch_start + s.batch_count);
        if (use.step() != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    const int committed = s.batch->commit();
    if (committed != SQLITE_OK) {
        const FileStatus failure = s.storage_failure("cannot be written");
        s.batch.reset();
        return failure;
    }
    s.batch.reset();
    return success();
}

void SqliteStore::abandon_batch() { state_->batch.reset(); }

// The schedule identifier is not kept in an SQLite data file yet.
FileStatus SqliteStore::read_schedule_identifier(std::string& identifier) {
    identifier.clear();
    return make_status("30", "not kept by this data file");
}

FileStatus SqliteStore::keep_schedule_identifier(std::string&) {
    return make_status("30", "not kept by this data file");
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
