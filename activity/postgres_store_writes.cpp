// The changes of a schedule on PostgreSQL: write, a new activity under the
// next free record_key, rewrite and delete (also only of the record as read),
// the batch of an import and the schedule identifier. Each runs in one
// transaction, committed before the call returns. Every writer takes its
// write orders from the one counter row first, which orders the writers of
// every program one after the other, as SQLite's write lock does; the
// conflict checks then lock the stored row they compare.
#include <array>
#include <cassert>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "activity/free_record_key.h"
#include "activity/postgres_store.h"
#include "activity/postgres_store_state.h"

namespace orviks {

using namespace postgres_store_detail;

namespace {

constexpr pg::StatementSql kNextOrder = {
    "next_order", "UPDATE orviks.write_counter SET last_order = last_order + $1 RETURNING last_order", "i"};
constexpr pg::StatementSql kLockLastOrder = {"lock_last_order",
                                             "SELECT last_order FROM orviks.write_counter FOR UPDATE", ""};
constexpr pg::StatementSql kSetLastOrder = {"set_last_order", "UPDATE orviks.write_counter SET last_order = $1",
                                            "i"};
constexpr pg::StatementSql kInsert = {
    "insert",
    "INSERT INTO orviks.activity (record_key, activity_name, name_order, assigned_to, assignee_order,"
    " location, location_order, record) VALUES ($1, $2, $5, $3, $5, $4, $5, $6)"
    " ON CONFLICT (record_key) DO NOTHING",
    "bbbbib"};
// An alternate key that changes takes the new write order $6, which places
// the record last among the duplicates of its new value; one that stays
// keeps its order. SET expressions see the row as it was.
constexpr pg::StatementSql kRewrite = {
    "rewrite",
    "UPDATE orviks.activity SET"
    " name_order = CASE WHEN activity_name = $2 THEN name_order ELSE $6 END,"
    " assignee_order = CASE WHEN assigned_to = $3 THEN assignee_order ELSE $6 END,"
    " location_order = CASE WHEN location = $4 THEN location_order ELSE $6 END,"
    " activity_name = $2, assigned_to = $3, location = $4, record = $5"
    " WHERE record_key = $1"
    " RETURNING name_order, assignee_order, location_order",
    "bbbbbi"};
constexpr pg::StatementSql kDelete = {"delete", "DELETE FROM orviks.activity WHERE record_key = $1", "b"};
constexpr pg::StatementSql kReadForUpdate = {
    "read_for_update", "SELECT record FROM orviks.activity WHERE record_key = $1 FOR UPDATE", "b"};
constexpr pg::StatementSql kKeysFrom = {
    "keys_from", "SELECT record_key FROM orviks.activity WHERE record_key >= $1 ORDER BY record_key LIMIT $2",
    "bi"};
constexpr pg::StatementSql kOrderOfKey = {"order_of_key",
                                          "SELECT name_order FROM orviks.activity WHERE record_key = $1", "b"};
constexpr pg::StatementSql kKeepIdentifier = {
    "keep_identifier",
    "INSERT INTO orviks.schedule_identifier (identifier) VALUES ($1) ON CONFLICT (only_row) DO NOTHING", "b"};
constexpr pg::StatementSql kIdentifierKept = {"identifier_kept",
                                              "SELECT identifier FROM orviks.schedule_identifier", ""};
constexpr const char* kForgetStatementsSql = "DEALLOCATE ALL";

// The records of an import go to the server in groups of this many, in one
// insert each, sparing a round trip per record.
constexpr size_t kBatchGroup = 500;

// The insert of a group: its columns as kInsert's, each an array of the
// group's values in their order; the write order of every row added comes
// back, so a row left out, whose record_key was taken, shows. Rows are added
// in the order of the arrays, so a record_key twice in a group is added the
// first time.
constexpr pg::StatementSql kInsertGroup = {
    "insert_group",
    "INSERT INTO orviks.activity (record_key, activity_name, name_order, assigned_to, assignee_order,"
    " location, location_order, record)"
    " SELECT k, n, o, a, o, l, o, r FROM unnest($1, $2, $3, $4, $5, $6) WITH ORDINALITY AS g(k, n, a, l, o, r, i)"
    " ORDER BY i ON CONFLICT (record_key) DO NOTHING RETURNING name_order",
    "BBBBIB"};

FileStatus not_writable(const char* code) { return make_status(code, "the data file is not open for writing"); }

}  // namespace

FileStatus PostgresStore::State::prepare_write_statements() {
    for (const pg::StatementSql* statement :
         {&kNextOrder, &kLockLastOrder, &kSetLastOrder, &kInsert, &kInsertGroup, &kRewrite, &kDelete, &kReadForUpdate,
          &kKeysFrom, &kOrderOfKey, &kKeepIdentifier, &kIdentifierKept}) {
        const pg::Result prepared = pg::prepare(db(), *statement);
        if (!pg::succeeded(prepared)) return pg::failure("cannot be opened", db(), prepared.get());
    }
    return success();
}

// ---- the transaction of a change ---------------------------------------------

FileStatus PostgresStore::State::start_change(const char* refusal_code, std::optional<Change>& change) {
    if (!writable()) return not_writable(refusal_code);
    const FileStatus status = reconnect_if_lost();
    if (!status.ok()) return status;
    change.emplace(*this);
    return change->begun();
}

PostgresStore::State::Change::Change(State& state) : state_(state) {
    transaction_.emplace(state_.db(), "BEGIN");
    if (!transaction_->begun()) {
        begun_ = pg::failure("cannot be written", state_.db(), transaction_->begin_result().get());
        return;
    }
    begun_ = success();
    if (state_.has_layout) return;
    // Existing data opened for writing, in a database without a schedule:
    // its layout comes with this change, and goes if the change does.
    begun_ = pg::create_layout(state_.db());
    if (begun_.ok()) {
        made_layout_ = true;
        state_.has_layout = true;
        begun_ = state_.prepare_statements();
    }
}

PostgresStore::State::Change::~Change() {
    transaction_.reset();
    if (made_layout_ && !committed_ && !pg::connection_lost(state_.db())) {
        pg::run(state_.db(), kForgetStatementsSql);
        state_.has_layout = false;
    }
}

FileStatus PostgresStore::State::Change::commit() {
    const pg::Result result = transaction_->commit();
    // A COMMIT of a transaction that failed on the way answers ROLLBACK.
    if (!pg::succeeded(result) || std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        return pg::failure("cannot be written", state_.db(), result.get());
    committed_ = true;
    return success();
}

// ---- the steps of the changes, inside the caller's transaction ----------------

// Takes `count` new write orders from the counter, whose row stays locked
// until the transaction ends; `last` is the last of them.
FileStatus PostgresStore::State::take_write_orders(int64_t count, int64_t& last) {
    const pg::Result result = pg::run_prepared(db(), kNextOrder, pg::Parameters().int64(count));
    if (!pg::succeeded(result) || pg::row_count(result) != 1)
        return pg::failure("cannot be written", db(), result.get());
    last = pg::int64_at(result, 0, 0);
    return success();
}

bool PostgresStore::State::insert_record(const ActivityRecord& record, int64_t order, FileStatus& status) {
    pg::Parameters parameters;
    for (int key = 0; key < 4; ++key) parameters.bytes(key_field(record, static_cast<KeyNumber>(key)));
    parameters.int64(order).bytes({record.bytes(), ActivityRecord::kSize});
    const pg::Result result = pg::run_prepared(db(), kInsert, parameters);
    status = pg::succeeded(result) ? success() : pg::failure("cannot be written", db(), result.get());
    return status.ok() && pg::changed_rows(result) == 1;
}

// Moves the record's key on to the next free one (free_record_key.h).
FileStatus PostgresStore::State::take_next_free_key(ActivityRecord& record) {
    const StoredKeysFrom stored_keys = [this](const std::string& from, size_t limit, std::vector<std::string>& keys) {
        const pg::Result result =
            pg::run_prepared(db(), kKeysFrom, pg::Parameters().bytes(from).int64(static_cast<int64_t>(limit)));
        if (!pg::succeeded(result)) return pg::failure("cannot be written", db(), result.get());
        for (int row = 0; row < pg::row_count(result); ++row) keys.emplace_back(pg::bytes_at(result, row, 0));
        return success();
    };
    std::string free_key;
    const FileStatus found = next_free_record_key(record.key_text(), stored_keys, free_key);
    if (found.ok()) std::memcpy(record.record_key, free_key.data(), sizeof record.record_key);
    return found;
}

// '00' while the stored record with the key of `as_read` is still byte for
// byte the same, '23' when there is none, '24' when it differs; the stored
// row stays locked until the transaction ends.
FileStatus PostgresStore::State::check_unchanged(const ActivityRecord& as_read) {
    const pg::Result result =
        pg::run_prepared(db(), kReadForUpdate, pg::Parameters().bytes(as_read.key_text()));
    if (!pg::succeeded(result)) return pg::failure("cannot be read", db(), result.get());
    if (pg::row_count(result) == 0) return make_status("23");
    if (pg::bytes_at(result, 0, 0) != std::string_view(as_read.bytes(), ActivityRecord::kSize))
        return make_status("24");
    return success();
}

FileStatus PostgresStore::State::rewrite_in_transaction(const ActivityRecord& record, int64_t order) {
    pg::Parameters parameters;
    for (int key = 0; key < 4; ++key) parameters.bytes(key_field(record, static_cast<KeyNumber>(key)));
    parameters.bytes({record.bytes(), ActivityRecord::kSize}).int64(order);
    const pg::Result result = pg::run_prepared(db(), kRewrite, parameters);
    if (!pg::succeeded(result)) return pg::failure("cannot be written", db(), result.get());
    if (pg::row_count(result) == 0) return make_status("23");
    pending_orders = {0, 0, 0, 0};
    for (int key = 1; key < 4; ++key) pending_orders[key] = pg::int64_at(result, 0, key - 1);
    return success();
}

FileStatus PostgresStore::State::delete_in_transaction(const ActivityRecord& record) {
    const pg::Result result = pg::run_prepared(db(), kDelete, pg::Parameters().bytes(record.key_text()));
    if (!pg::succeeded(result)) return pg::failure("cannot be written", db(), result.get());
    if (pg::changed_rows(result) == 0) return make_status("23");
    return success();
}

// ---- the changes ----------------------------------------------------------------

FileStatus PostgresStore::write(const ActivityRecord& record) {
    State& s = *state_;
    std::optional<State::Change> change;
    FileStatus status = s.start_change("48", change);
    if (!status.ok()) return status;
    int64_t order = 0;
    status = s.take_write_orders(1, order);
    if (!status.ok()) return status;
    const bool inserted = s.insert_record(record, order, status);
    if (!status.ok()) return status;
    if (!inserted) return make_status("22");
    return change->commit();
}

FileStatus PostgresStore::write_new(ActivityRecord& record) {
    State& s = *state_;
    std::optional<State::Change> change;
    FileStatus status = s.start_change("48", change);
    if (!status.ok()) return status;
    int64_t order = 0;
    status = s.take_write_orders(1, order);
    if (!status.ok()) return status;
    ActivityRecord keyed = record;
    while (!s.insert_record(keyed, order, status)) {
        if (!status.ok()) return status;
        status = s.take_next_free_key(keyed);
        if (!status.ok()) return status;
    }
    status = change->commit();
    if (status.ok()) record = keyed;
    return status;
}

FileStatus PostgresStore::rewrite(const ActivityRecord& record) { return rewrite_checked(record, nullptr); }

FileStatus PostgresStore::rewrite(const ActivityRecord& record, const ActivityRecord& as_read) {
    return rewrite_checked(record, &as_read);
}

FileStatus PostgresStore::rewrite_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    std::optional<State::Change> change;
    FileStatus status = s.start_change("49", change);
    if (!status.ok()) return status;
    // The counter first, then the row: every writer locks in that order.
    int64_t order = 0;
    status = s.take_write_orders(1, order);
    if (status.ok() && as_read != nullptr) status = s.check_unchanged(*as_read);
    if (status.ok()) status = s.rewrite_in_transaction(record, order);
    if (status.ok()) status = change->commit();
    if (!status.ok()) return status;
    key_position::follow_rewritten_record(s.position, s.key, record, s.pending_orders);
    return success();
}

FileStatus PostgresStore::delete_record(const ActivityRecord& record) { return delete_checked(record, nullptr); }

FileStatus PostgresStore::delete_record(const ActivityRecord& record, const ActivityRecord& as_read) {
    return delete_checked(record, &as_read);
}

FileStatus PostgresStore::delete_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    std::optional<State::Change> change;
    FileStatus status = s.start_change("49", change);
    if (!status.ok()) return status;
    if (as_read != nullptr) status = s.check_unchanged(*as_read);
    if (status.ok()) status = s.delete_in_transaction(record);
    if (status.ok()) status = change->commit();
    return status;
}

// ---- the batch of an import ---------------------------------------------------------

// Its records take the write orders after the counter as it stood when the
// batch began, one by one, the counter row locked meanwhile, so that a stored
// record whose order is above that start came from this batch, and its order
// tells which record of it that was.
FileStatus PostgresStore::begin_batch() {
    State& s = *state_;
    if (!s.writable()) return not_writable("48");
    if (s.batch) return make_status("48", "a batch is under way already");
    FileStatus status = s.reconnect_if_lost();
    if (!status.ok()) return status;
    auto change = std::make_unique<State::Change>(s);
    if (!change->begun().ok()) return change->begun();
    const pg::Result result = pg::run_prepared(s.db(), kLockLastOrder);
    if (!pg::succeeded(result) || pg::row_count(result) != 1)
        return pg::failure("cannot be written", s.db(), result.get());
    s.batch_start = pg::int64_at(result, 0, 0);
    s.batch_count = 0;
    s.batch_pending.clear();
    s.batch = std::move(change);
    return success();
}

// The records wait in `batch_pending` until a group is full or the batch
// is settled; then they go in one insert.
FileStatus PostgresStore::add_to_batch(const ActivityRecord& record, BatchRefusal& refused) {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    s.batch_pending.push_back(record);
    if (s.batch_pending.size() < kBatchGroup) return success();
    return s.send_pending(refused);
}

FileStatus PostgresStore::settle_batch(BatchRefusal& refused) {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    return s.send_pending(refused);
}

FileStatus PostgresStore::commit_batch(BatchRefusal& refused) {
    State& s = *state_;
    if (!s.batch) return make_status("48", "no batch is under way");
    const FileStatus sent = s.send_pending(refused);
    if (!sent.ok()) return sent;
    const std::unique_ptr<State::Change> batch = std::move(s.batch);
    const pg::Result result =
        pg::run_prepared(s.db(), kSetLastOrder, pg::Parameters().int64(s.batch_start + s.batch_count));
    if (!pg::succeeded(result)) return pg::failure("cannot be written", s.db(), result.get());
    return batch->commit();
}

// Inserts the records waiting, the n-th of the batch with the write order
// n after the batch's start. When one was left out, `refused` tells the
// first: the record, and whose the stored key is.
FileStatus PostgresStore::State::send_pending(BatchRefusal& refused) {
    const size_t count = batch_pending.size();
    if (count == 0) return success();
    std::array<pg::ArrayParameter, 4> keys = {pg::ArrayParameter(pg::kByteaOid), pg::ArrayParameter(pg::kByteaOid),
                                              pg::ArrayParameter(pg::kByteaOid), pg::ArrayParameter(pg::kByteaOid)};
    pg::ArrayParameter orders(pg::kInt8Oid), records(pg::kByteaOid);
    for (size_t i = 0; i < count; ++i) {
        const ActivityRecord& record = batch_pending[i];
        for (int key = 0; key < 4; ++key) keys[key].bytes(key_field(record, static_cast<KeyNumber>(key)));
        orders.int64(batch_start + batch_count + static_cast<int64_t>(i) + 1);
        records.bytes({record.bytes(), ActivityRecord::kSize});
    }
    const pg::Result result = pg::run_prepared(
        db(), kInsertGroup, pg::Parameters().array(keys[0]).array(keys[1]).array(keys[2]).array(keys[3])
                                .array(orders).array(records));
    if (!pg::succeeded(result)) return pg::failure("cannot be written", db(), result.get());
    if (static_cast<size_t>(pg::row_count(result)) == count) {
        batch_count += static_cast<int64_t>(count);
        batch_pending.clear();
        return success();
    }
    std::vector<bool> added(count, false);
    for (int row = 0; row < pg::row_count(result); ++row) {
        const int64_t index = pg::int64_at(result, row, 0) - batch_start - batch_count - 1;
        assert(index >= 0 && static_cast<size_t>(index) < count);
        added[static_cast<size_t>(index)] = true;
    }
    size_t first_left_out = 0;
    while (added[first_left_out]) ++first_left_out;
    const ActivityRecord& record = batch_pending[first_left_out];
    const pg::Result stored = pg::run_prepared(db(), kOrderOfKey, pg::Parameters().bytes(record.key_text()));
    if (!pg::succeeded(stored) || pg::row_count(stored) != 1)
        return pg::failure("cannot be written", db(), stored.get());
    const int64_t order = pg::int64_at(stored, 0, 0);
    refused.number = static_cast<size_t>(batch_count) + first_left_out + 1;
    refused.record = record;
    refused.earlier = order > batch_start ? static_cast<size_t>(order - batch_start) : 0;
    return make_status("22");
}

void PostgresStore::abandon_batch() {
    state_->batch.reset();
    state_->batch_pending.clear();
}

// ---- the schedule identifier -----------------------------------------------------------

FileStatus PostgresStore::keep_schedule_identifier(std::string& identifier) {
    State& s = *state_;
    std::optional<State::Change> change;
    FileStatus status = s.start_change("48", change);
    if (!status.ok()) return status;
    const pg::Result kept = pg::run_prepared(s.db(), kKeepIdentifier, pg::Parameters().bytes(identifier));
    if (!pg::succeeded(kept)) return pg::failure("cannot be written", s.db(), kept.get());
    const pg::Result read = pg::run_prepared(s.db(), kIdentifierKept);
    if (!pg::succeeded(read) || pg::row_count(read) != 1) return pg::failure("cannot be written", s.db(), read.get());
    const std::string stored(pg::bytes_at(read, 0, 0));
    status = change->commit();
    if (status.ok()) identifier = stored;
    return status;
}

}  // namespace orviks
