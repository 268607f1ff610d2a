// The changes of the data file: write, a new activity under the next free
// record_key, rewrite and delete (also only of the record as read); the
// statements of an import's batch are prepared here too, the batch itself is
// in sqlite_store_batch.cpp. Every change is committed before the call returns.
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "activity/companion_files.h"
#include "activity/free_record_key.h"
#include "activity/sqlite_store.h"
#include "activity/sqlite_store_state.h"

namespace orviks {

using namespace sqlite_store_detail;

namespace {

// Adding ?1 in one statement reserves a run of orders. RETURNING gives the value after the update,
// so with last_order at 40 and ?1 = 3 the result is 43 and the caller owns 41 to 43.
constexpr const char* kNextOrderSql =
    "UPDATE write_counter SET last_order = last_order + ?1 RETURNING last_order";
// ?5 fills all three order columns, so a new record starts with the same write order in each
// alternate key. An order freshly taken from the counter places it after the duplicates already
// there.
constexpr const char* kInsertSql =
    "INSERT INTO activity (record_key, activity_name, name_order, assigned_to, assignee_order,"
    " location, location_order, record) VALUES (?1, ?2, ?5, ?3, ?5, ?4, ?5, ?6)";
// An alternate key that changes takes the new write order ?6, which places
// the record last among the duplicates of its new value; one that stays
// keeps its order. SET expressions see the row as it was.
constexpr const char* kRewriteSql =
    "UPDATE activity SET"
    " name_order = CASE WHEN activity_name = ?2 THEN name_order ELSE ?6 END,"
    " assignee_order = CASE WHEN assigned_to = ?3 THEN assignee_order ELSE ?6 END,"
    " location_order = CASE WHEN location = ?4 THEN location_order ELSE ?6 END,"
    " activity_name = ?2, assigned_to = ?3, location = ?4, record = ?5"
    " WHERE record_key = ?1"
    " RETURNING name_order, assignee_order, location_order";
constexpr const char* kDeleteSql = "DELETE FROM activity WHERE record_key = ?1";
// The bound is inclusive: the starting key itself comes back first when it is stored.
constexpr const char* kKeysFromSql =
    "SELECT record_key FROM activity WHERE record_key >= ?1 ORDER BY record_key";
constexpr const char* kOrderOfKeySql = "SELECT name_order FROM activity WHERE record_key = ?1";
constexpr const char* kLastOrderSql = "SELECT last_order FROM write_counter";
constexpr const char* kSetLastOrderSql = "UPDATE write_counter SET last_order = ?1";

}  // namespace

// The statements belong to the connection in db, so a new connection needs this run again before
// the changes below can use them.
FileStatus SqliteStore::State::prepare_write_statements() {
    sqlite3* connection = db.get();
    next_order = Statement(connection, kNextOrderSql);
    insert = Statement(connection, kInsertSql);
    rewrite = Statement(connection, kRewriteSql);
    remove = Statement(connection, kDeleteSql);
    keys_from = Statement(connection, kKeysFromSql);
    order_of_key = Statement(connection, kOrderOfKeySql);
    last_order = Statement(connection, kLastOrderSql);
    set_last_order = Statement(connection, kSetLastOrderSql);
    for (const Statement* statement :
         {&next_order, &insert, &rewrite, &remove, &keys_from, &order_of_key, &last_order, &set_last_order})
        if (!*statement) return storage_failure("cannot be opened");
    return success();
}

// Takes `count` new write orders from the counter; returns the last, or -1.
int64_t SqliteStore::State::take_write_orders(int64_t count) {
    StatementUse use(next_order);
    use.bind_int64(1, count);
    // An empty write_counter gives no row to update, which ends in -1 as an error does.
    if (use.step() != SQLITE_ROW) return -1;
    const int64_t last = use.column_int64(0);
    // The second step runs the statement to its end, so an error that shows only there also gives
    // -1.
    if (use.step() != SQLITE_DONE) return -1;
    return last;
}

// One insert inside the caller's transaction: SQLITE_DONE, or the failure.
int SqliteStore::State::insert_record(const ActivityRecord& record, int64_t order) {
    StatementUse use(insert);
    // kKeyFields is in KeyNumber order, so keys 0 to 3 land in ?1 to ?4, the numbering kInsertSql
    // counts on.
    for (int key = 0; key < 4; ++key)
        use.bind_blob_in_place(key + 1, record.bytes() + kKeyFields[key].offset, kKeyFields[key].length);
    use.bind_int64(5, order);
    use.bind_blob_in_place(6, record.bytes(), ActivityRecord::kSize);
    return use.step();
}


FileStatus SqliteStore::write(const ActivityRecord& record) {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    // The order is drawn inside the transaction that stores the record, so the counter and the new
    // row are committed together. The failure returns up to the commit leave before anything is
    // made permanent.
    const int64_t order = s.take_write_orders(1);
    if (order < 0) return s.storage_failure("cannot be written");
    const int inserted = s.insert_record(record, order);
    if (is_duplicate_key(inserted)) return make_status("22");
    if (inserted != SQLITE_DONE) return s.storage_failure("cannot be written");
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    return success();
}

// Moves the record's key on to the next free one (free_record_key.h),
// inside the caller's transaction.
FileStatus SqliteStore::State::take_next_free_key(ActivityRecord& record) {
    // Lists the stored keys from `from` upward, `from` included, until the vector holds `limit`
    // entries; entries already in it count towards the limit. Ending with fewer and a success
    // status means that no higher key is stored.
    const StoredKeysFrom stored_keys = [this](const std::string& from, size_t limit, std::vector<std::string>& keys) {
        StatementUse use(keys_from);
        use.bind_blob(1, from.data(), static_cast<int>(from.size()));
        while (keys.size() < limit) {
            const int stepped = use.step();
            if (stepped == SQLITE_DONE) break;
            if (stepped != SQLITE_ROW) return storage_failure("cannot be written");
            keys.emplace_back(use.column_blob(0));
        }
        return success();
    };
    std::string free_key;
    const FileStatus found = next_free_record_key(record.key_text(), stored_keys, free_key);
    // Only the key bytes change, and only on success. The copy takes the field's full width, so
    // free_key has to hold at least that many bytes.
    if (found.ok()) std::memcpy(record.record_key, free_key.data(), sizeof record.record_key);
    return found;
}

FileStatus SqliteStore::write_new(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    const int64_t order = s.take_write_orders(1);
    if (order < 0) return s.storage_failure("cannot be written");
    // Keys are tried on a copy, so the caller's record keeps its own key through every failure and
    // takes the new one only after the commit.
    ActivityRecord keyed = record;
    // Each pass ends in a stored row, a failure or another key to try. SQLite's default handling
    // of a constraint error undoes only the failed insert, so the transaction and the order drawn
    // above stay usable for the next pass. With 23595999 taken and 00000000 free, the second pass
    // inserts under 00000000.
    for (;;) {
        const int inserted = s.insert_record(keyed, order);
        if (inserted == SQLITE_DONE) break;
        if (!is_duplicate_key(inserted)) return s.storage_failure("cannot be written");
        const FileStatus moved = s.take_next_free_key(keyed);
        if (!moved.ok()) return moved;
    }
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    record = keyed;
    return success();
}

// Inside the caller's transaction: '00' while the stored record with the key
// of `as_read` is still byte for byte the same, '23' when there is none, '24'
// when it differs.
FileStatus SqliteStore::State::check_unchanged(const ActivityRecord& as_read) {
    // The lookup goes by the key of `as_read`, while the change that follows goes by the key of
    // its own record. The check covers the row being changed only when both carry the same
    // record_key.
    const std::string wanted = key_bytes(as_read, kPrimaryKey);
    StatementUse use(read_by_key);
    use.bind_blob(1, wanted.data(), static_cast<int>(wanted.size()));
    const int stepped = use.step();
    if (stepped == SQLITE_DONE) return make_status("23");
    if (stepped != SQLITE_ROW) return storage_failure("cannot be read");
    const std::string_view stored = use.column_blob(0);
    // The views compare by length as well as content, so a stored row of another size also counts
    // as changed.
    if (stored != std::string_view(as_read.bytes(), ActivityRecord::kSize)) return make_status("24");
    return success();
}

// The update of a rewrite inside the caller's transaction; the position at
// the rewritten record stays with it, wherever its new key places it.
FileStatus SqliteStore::State::rewrite_in_transaction(const ActivityRecord& record) {
    const int64_t order = take_write_orders(1);
    if (order < 0) return storage_failure("cannot be written");
    // Slot 0 stays 0, as the primary key has no write order. Clearing first keeps the orders of an
    // earlier rewrite from outliving an update that fails.
    pending_orders = {0, 0, 0, 0};
    {
        StatementUse use(rewrite);
        for (int key = 0; key < 4; ++key)
            use.bind_blob(key + 1, record.bytes() + kKeyFields[key].offset, kKeyFields[key].length);
        use.bind_blob(5, record.bytes(), ActivityRecord::kSize);
        use.bind_int64(6, order);
        const int stepped = use.step();
        // RETURNING gives a row for each row updated, so ending at once means that no stored
        // record has this record_key.
        if (stepped == SQLITE_DONE) return make_status("23");
        if (stepped != SQLITE_ROW) return storage_failure("cannot be written");
        // Columns 0 to 2 hold the orders of keys 1 to 3. For a record stored with order 12 whose
        // location alone changes under the new order 50, pending_orders becomes {0, 12, 12, 50}.
        for (int key = 1; key < 4; ++key) pending_orders[key] = use.column_int64(key - 1);
        if (use.step() != SQLITE_DONE) return storage_failure("cannot be written");
    }
    return success();
}

FileStatus SqliteStore::State::delete_in_transaction(const ActivityRecord& record) {
    const std::string key = key_bytes(record, kPrimaryKey);
    StatementUse use(remove);
    use.bind_blob(1, key.data(), static_cast<int>(key.size()));
    if (use.step() != SQLITE_DONE) return storage_failure("cannot be written");
    // Deleting a missing key also ends in SQLITE_DONE, so the row count tells the two apart.
    // sqlite3_changes reports on the connection's latest change, so no other change may run
    // between the step and this call.
    if (sqlite3_changes(db.get()) == 0) return make_status("23");
    return success();
}

FileStatus SqliteStore::rewrite(const ActivityRecord& record) { return rewrite_checked(record, nullptr); }

FileStatus SqliteStore::rewrite(const ActivityRecord& record, const ActivityRecord& as_read) {
    return rewrite_checked(record, &as_read);
}

// A null `as_read` means a rewrite without condition. The comparison and the update share one
// transaction, so no other writer can change the row between them.
FileStatus SqliteStore::rewrite_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("49", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    if (as_read != nullptr) {
        const FileStatus unchanged = s.check_unchanged(*as_read);
        if (!unchanged.ok()) return unchanged;
    }
    const FileStatus rewritten = s.rewrite_in_transaction(record);
    if (!rewritten.ok()) return rewritten;
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    // The position moves only after the commit, so a failed rewrite leaves it where it was. It
    // needs the pending orders because a changed alternate key gives the record a new place among
    // duplicates.
    key_position::follow_rewritten_record(s.position, s.key, record, s.pending_orders);
    return success();
}

FileStatus SqliteStore::delete_record(const ActivityRecord& record) { return delete_checked(record, nullptr); }

FileStatus SqliteStore::delete_record(const ActivityRecord& record, const ActivityRecord& as_read) {
    return delete_checked(record, &as_read);
}

// Takes the same course as rewrite_checked but leaves the position alone. That is a key value and
// a write order, not a row, so reads can go on from the point where the deleted record stood.
FileStatus SqliteStore::delete_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("49", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    if (as_read != nullptr) {
        const FileStatus unchanged = s.check_unchanged(*as_read);
        if (!unchanged.ok()) return unchanged;
    }
    const FileStatus deleted = s.delete_in_transaction(record);
    if (!deleted.ok()) return deleted;
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    return success();
}


// The results of unlink are ignored, so a file that does not exist is simply passed over.
void remove_data_file(const std::string& file_name) {
    ::unlink(file_name.c_str());
    for (const char* suffix : kCompanionSuffixes) ::unlink((file_name + suffix).c_str());
}

}  // namespace orviks
