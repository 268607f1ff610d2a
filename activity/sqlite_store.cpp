// The store on SQLite: its reads and positions. One table holds
// every record whole, beside its four keys stored as blobs (so they compare
// byte by byte) and, for each alternate key, the write order that keeps
// duplicates in the order they were written. A position is remembered as key
// bytes and write order; every call runs its own short statements. The open
// is in sqlite_store_open.cpp, the changes in sqlite_store_writes.cpp and
// sqlite_store_batch.cpp.
#include "activity/sqlite_store.h"

#include <sys/stat.h>

#include <cassert>
#include <cstring>

#include "activity/record_check.h"
#include "activity/sqlite_store_state.h"

namespace orviks {

using namespace sqlite_store_detail;

namespace {
// The sequential reads of one key of reference. Each returns the record and
// its write order in that key (0 for the primary key, which is unique).
struct KeySql {
    const char* first;        // the first record in the key's order
    // Both columns are in descending order, the exact reverse of `first`, so of several records
    // with the same alternate key this finds the one written last.
    const char* last;         // the last record
    // The pair is compared as one value, key first and write order second. With ("Lee", 7),
    // ("Lee", 9) and ("Mia", 2) stored, the record after ("Lee", 7) is ("Lee", 9), and the one
    // after that is ("Mia", 2). The primary key's text uses only ?1.
    const char* after;        // the first record after (?1, ?2)
    const char* before;       // the last record before (?1, ?2)
    // Null for the alternate keys, whose statements for this and for `up_to` therefore stay empty.
    const char* from;         // primary key only: the first record at or after ?1
    const char* up_to;        // primary key only: the last record at or before ?1
};

// Indexed by key number, so the rows must stay in the order primary key, name, assignee, location.
// Every text selects the record as column 0 and the write order as column 1, where take_row()
// reads them.
constexpr std::array<KeySql, 4> kKeySql = {{
    {"SELECT record, 0 FROM activity ORDER BY record_key LIMIT 1",
     "SELECT record, 0 FROM activity ORDER BY record_key DESC LIMIT 1",
     "SELECT record, 0 FROM activity WHERE record_key > ?1 ORDER BY record_key LIMIT 1",
     "SELECT record, 0 FROM activity WHERE record_key < ?1 ORDER BY record_key DESC LIMIT 1",
     "SELECT record, 0 FROM activity WHERE record_key >= ?1 ORDER BY record_key LIMIT 1",
     "SELECT record, 0 FROM activity WHERE record_key <= ?1 ORDER BY record_key DESC LIMIT 1"},
    {"SELECT record, name_order FROM activity ORDER BY activity_name, name_order LIMIT 1",
     "SELECT record, name_order FROM activity ORDER BY activity_name DESC, name_order DESC LIMIT 1",
     "SELECT record, name_order FROM activity WHERE (activity_name, name_order) > (?1, ?2)"
     " ORDER BY activity_name, name_order LIMIT 1",
     "SELECT record, name_order FROM activity WHERE (activity_name, name_order) < (?1, ?2)"
     " ORDER BY activity_name DESC, name_order DESC LIMIT 1",
     nullptr, nullptr},
    {"SELECT record, assignee_order FROM activity ORDER BY assigned_to, assignee_order LIMIT 1",
     "SELECT record, assignee_order FROM activity"
     " ORDER BY assigned_to DESC, assignee_order DESC LIMIT 1",
     "SELECT record, assignee_order FROM activity WHERE (assigned_to, assignee_order) > (?1, ?2)"
     " ORDER BY assigned_to, assignee_order LIMIT 1",
     "SELECT record, assignee_order FROM activity WHERE (assigned_to, assignee_order) < (?1, ?2)"
     " ORDER BY assigned_to DESC, assignee_order DESC LIMIT 1",
     nullptr, nullptr},
    {"SELECT record, location_order FROM activity ORDER BY location, location_order LIMIT 1",
     "SELECT record, location_order FROM activity"
     " ORDER BY location DESC, location_order DESC LIMIT 1",
     "SELECT record, location_order FROM activity WHERE (location, location_order) > (?1, ?2)"
     " ORDER BY location, location_order LIMIT 1",
     "SELECT record, location_order FROM activity WHERE (location, location_order) < (?1, ?2)"
     " ORDER BY location DESC, location_order DESC LIMIT 1",
     nullptr, nullptr},
}};

// The walks over the distinct values of an alternate key, on its index.
struct DistinctSql {
    // The strict comparison steps over all the duplicates of ?1 in one seek: with Ann, Ann and Bob
    // stored, the value after Ann is Bob.
    const char* after;   // the first value after ?1
    const char* before;  // the last value before ?1
    const char* last;    // the last value of all
};

// Indexed by key number like kKeySql. The row of the primary key is null because its values are
// already distinct; prepare_read_statements() and distinct_values() both begin at the name key.
constexpr std::array<DistinctSql, 4> kDistinctSql = {{
    {nullptr, nullptr, nullptr},
    {"SELECT activity_name FROM activity WHERE activity_name > ?1 ORDER BY activity_name LIMIT 1",
     "SELECT activity_name FROM activity WHERE activity_name < ?1 ORDER BY activity_name DESC LIMIT 1",
     "SELECT activity_name FROM activity ORDER BY activity_name DESC LIMIT 1"},
    {"SELECT assigned_to FROM activity WHERE assigned_to > ?1 ORDER BY assigned_to LIMIT 1",
     "SELECT assigned_to FROM activity WHERE assigned_to < ?1 ORDER BY assigned_to DESC LIMIT 1",
     "SELECT assigned_to FROM activity ORDER BY assigned_to DESC LIMIT 1"},
    {"SELECT location FROM activity WHERE location > ?1 ORDER BY location LIMIT 1",
     "SELECT location FROM activity WHERE location < ?1 ORDER BY location DESC LIMIT 1",
     "SELECT location FROM activity ORDER BY location DESC LIMIT 1"},
}};

constexpr const char* kReadByKeySql = "SELECT record FROM activity WHERE record_key = ?1";
// Every record with the key it is stored under, which its own bytes must
// carry too.
constexpr const char* kCountSql = "SELECT count(*) FROM activity";
constexpr const char* kAllRecordsSql = "SELECT record, record_key FROM activity ORDER BY record_key";

using key_position::end_of_file;
using key_position::Seek;

// The statement of a seek in the order of one key.
const Statement& statement_of(const KeyStatements& statements, Seek seek) {
    // `from` and `up_to` are prepared for the primary key alone. Asked for with another key, they
    // come back as empty statements that cannot be stepped, so the seek must be chosen for the
    // same key as `statements`.
    switch (seek) {
        case Seek::first: return statements.first;
        case Seek::last: return statements.last;
        case Seek::after: return statements.after;
        case Seek::before: return statements.before;
        case Seek::from: return statements.from;
        case Seek::up_to: break;
    }
    return statements.up_to;
}

}  // namespace

// The state exists from construction on, whether or not a file is open, so the methods use state_
// without a null test and tell a closed store by its null `db`.
SqliteStore::SqliteStore() : state_(std::make_unique<State>()) {}
SqliteStore::~SqliteStore() = default;

bool SqliteStore::is_open() const { return state_->db != nullptr; }
const std::string& SqliteStore::file_name() const { return state_->file_name; }
bool SqliteStore::created_file() const { return state_->created; }

// Prepares once the statements that the read methods share and reset after each use. The
// connection must be open and the activity table must exist, since SQLite resolves table names
// when it prepares; the read methods test has_records_table before they touch a statement.
FileStatus SqliteStore::State::prepare_read_statements() {
    sqlite3* connection = db.get();
    for (int k = 0; k < 4; ++k) {
        const KeySql& sql = kKeySql[k];
        KeyStatements& statements = keys[k];
        statements.first = Statement(connection, sql.first);
        statements.last = Statement(connection, sql.last);
        statements.after = Statement(connection, sql.after);
        statements.before = Statement(connection, sql.before);
        if (sql.from) statements.from = Statement(connection, sql.from);
        if (sql.up_to) statements.up_to = Statement(connection, sql.up_to);
        // A Statement whose SQL could not be prepared is left empty, with no code returned. An
        // empty `from` or `up_to` counts as a failure only where the key has SQL for it.
        if (!statements.first || !statements.last || !statements.after || !statements.before ||
            (sql.from && !statements.from) || (sql.up_to && !statements.up_to))
            return storage_failure("cannot be read");
    }
    for (int k = kActivityNameKey; k <= kLocationKey; ++k) {
        DistinctStatements& statements = distinct[k];
        statements.after = Statement(connection, kDistinctSql[k].after);
        statements.before = Statement(connection, kDistinctSql[k].before);
        statements.last = Statement(connection, kDistinctSql[k].last);
        if (!statements.after || !statements.before || !statements.last) return storage_failure("cannot be read");
    }
    read_by_key = Statement(connection, kReadByKeySql);
    all_records = Statement(connection, kAllRecordsSql);
    if (!read_by_key || !all_records) return storage_failure("cannot be read");
    return success();
}

// Statements go before the connection: sqlite3_close_v2 puts off the real close until the last
// statement is finalized, so one still alive would keep the file open after db.reset().
void SqliteStore::State::close_connection() {
    batch.reset();
    keys = {};
    distinct = {};
    // Assigning an empty Statement finalizes the one held. A Statement added to State as a member
    // of its own belongs in this list too.
    for (Statement* statement : {&read_by_key, &all_records, &next_order, &insert, &rewrite, &remove,
                                 &keys_from, &order_of_key, &last_order, &set_last_order})
        *statement = Statement();
    db.reset();
}

// The reads pass their outcome through here. Without locks another program can change the file in
// the middle of a read, so its identity is compared again afterwards, and a difference replaces
// even a success or a '23': what was read may mix old and new content.
FileStatus SqliteStore::State::after_read(FileStatus status) const {
    if (!unlocked) return status;
    struct stat info;
    // A file that can no longer be looked up, for example because it was removed, counts as
    // changed.
    if (::stat(file_name.c_str(), &info) != 0 || !(FileIdentity::of(info) == identity))
        return make_status("30", "changed while it was being read (it is read without locks, "
                                 "as this program cannot write it); read it again");
    return status;
}

FileStatus SqliteStore::close() {
    State& s = *state_;
    if (!s.db) return make_status("42", "the data file is not open");
    FileStatus status = success();
    if (s.unpublished) {
        s.batch.reset();
        // A failure here is only remembered: the connection is closed all the same, and the caller
        // gets this status at the end.
        if (sqlite3_exec(s.db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            status = s.storage_failure("cannot use a write-ahead log");
        s.unpublished = false;
    }
    s.close_connection();
    // Nothing of the old position may outlive the file, or a read after the next open would
    // continue from a key of the previous one.
    s.position = Position{};
    s.key = kPrimaryKey;
    return status;
}

namespace {

// Reads the row a sequential statement found: the record, and the new
// position at it. Returns '00', '10' (no row) or a failure.
FileStatus take_row(StatementUse& use, int key, ActivityRecord& record, Position& position,
                    sqlite3* db) {
    const int stepped = use.step();
    if (stepped == SQLITE_DONE) return make_status("10");
    if (stepped != SQLITE_ROW)
        return make_status("30", "cannot be read: " + sqlite::failure_cause(db));
    const std::string_view bytes = use.column_blob(0);
    // The bytes belong to SQLite and last only until the statement is stepped or reset, so they
    // are copied into `record` first. The keys below are then taken from that copy, and a record
    // that fails the copy leaves `position` untouched.
    const FileStatus copied = copy_stored_record(bytes, record);
    if (!copied.ok()) return copied;
    position.place = Place::point;
    position.key = key_bytes(record, key);
    position.order = use.column_int64(1);
    position.record_key = key_bytes(record, kPrimaryKey);
    return success();
}

// Fills ?1 and ?2 of the KeySql texts. The primary key's texts have no ?2; SQLite then refuses the
// second binding with a range error, which bind_int64() ignores, and the seek runs on the key
// alone.
void bind_point(StatementUse& use, const Position& position) {
    use.bind_blob(1, position.key.data(), static_cast<int>(position.key.size()));
    use.bind_int64(2, position.order);
}

}  // namespace

FileStatus SqliteStore::read_next(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    // Reading on at the end gives '10' again without a query. A file without the records table
    // reads as an empty one.
    if (!s.has_records_table || s.position.place == Place::end) {
        s.position = end_of_file();
        return make_status("10");
    }
    StatementUse use(statement_of(s.keys[s.key], key_position::seek_for_next(s.key, s.position)));
    // Only a point carries a key. From the start there is nothing to bind.
    if (s.position.place == Place::point) bind_point(use, s.position);
    // The row's position is collected apart and taken over only on success, so a failed read
    // leaves the store where it was and the same read can be tried again.
    Position found;
    const FileStatus status = take_row(use, s.key, record, found, s.db.get());
    if (status.ok()) s.position = found;
    if (status.at_end()) s.position = end_of_file();
    return s.after_read(status);
}

FileStatus SqliteStore::read_previous(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    // The mirror of read_next(): before the first record there is nothing to read, and the
    // position is set back to the start.
    if (!s.has_records_table || s.position.place == Place::start) {
        s.position = Position{};
        return make_status("10");
    }
    StatementUse use(statement_of(s.keys[s.key], key_position::seek_for_previous(s.key, s.position)));
    if (s.position.place == Place::point) bind_point(use, s.position);
    Position found;
    const FileStatus status = take_row(use, s.key, record, found, s.db.get());
    if (status.ok()) s.position = found;
    // Running off the front leaves the position at the start, so another read_previous() answers
    // '10' at once.
    if (status.at_end()) s.position = Position{};
    return s.after_read(status);
}

FileStatus SqliteStore::read_by_key(std::string_view record_key, ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table) return make_status("23");
    const std::string wanted(record_key);  // a copy: the key may lie in the record read into
    StatementUse use(s.read_by_key);
    use.bind_blob(1, wanted.data(), static_cast<int>(wanted.size()));
    const int stepped = use.step();
    // A miss changes neither the key of reference nor the position, so a sequential read under way
    // can go on.
    if (stepped == SQLITE_DONE) return s.after_read(make_status("23"));
    if (stepped != SQLITE_ROW) return s.after_read(s.storage_failure("cannot be read"));
    const std::string_view bytes = use.column_blob(0);
    const FileStatus copied = copy_stored_record(bytes, record);
    if (!copied.ok()) return copied;
    // A hit also moves the sequential reads: the primary key becomes the key of reference, and the
    // position stands at this record. After reading by name, a read_next() that follows goes on in
    // record_key order. The order is 0, as the primary key has no duplicates.
    s.key = kPrimaryKey;
    s.position = Position{Place::point, wanted, 0, wanted};
    return s.after_read(success());
}

FileStatus SqliteStore::start_equal(KeyNumber key, std::string_view value) {
    if (!state_->db) return make_status("47", "the data file is not open");
    return state_->start(key, value, false);
}

FileStatus SqliteStore::start_greater(KeyNumber key, std::string_view value) {
    if (!state_->db) return make_status("47", "the data file is not open");
    return state_->start(key, value, true);
}

// Positions before the first record whose key equals (or is greater than)
// the value, when there is one; otherwise '23' and nothing changes.
FileStatus SqliteStore::State::start(KeyNumber key, std::string_view key_value, bool greater) {
    State& s = *this;
    // Tested before `key` is used as an index into s.keys.
    if (key < kPrimaryKey || key > kLocationKey) return make_status("23", "no such key");
    if (!s.has_records_table) return make_status("23");
    const std::string value(key_value);
    const Position start = key_position::start_position(value, greater);
    StatementUse use(statement_of(s.keys[key], key_position::seek_for_start(key, greater)));
    bind_point(use, start);
    // This read is only a probe. Its record and position are dropped, and what is kept is `start`,
    // so that the next read_next() returns the record found here instead of the one after it.
    ActivityRecord found;
    Position ignored;
    const FileStatus status = s.after_read(take_row(use, key, found, ignored, s.db.get()));
    if (status.failed()) return status;
    // The seek may land on a later key than the one asked for. With Ann and Mia stored, an equal
    // start at Lee finds Mia, whose key differs, and gives '23', while a greater start accepts
    // Mia. The comparison covers all the bytes, so a value that is only the beginning of a key
    // does not match.
    if (status.at_end() || (!greater && key_bytes(found, key) != value)) return make_status("23");
    s.key = key;
    s.position = start;
    return success();
}

StorePosition SqliteStore::position() const {
    return key_position::to_store_position(state_->key, state_->position);
}

void SqliteStore::restore_position(const StorePosition& position) {
    State& s = *state_;
    // The place arrives as an integer and must be one of the enumerators, of which start is the
    // lowest and point the highest. The key is taken over as it is, so the caller must pass a
    // position that position() gave.
    assert(position.place >= static_cast<int>(Place::start) && position.place <= static_cast<int>(Place::point));
    s.key = position.key;
    s.position = key_position::from_store_position(position);
}

// One index seek a value: the next distinct value is the first key after the
// one just found, the previous the last key before it.
FileStatus SqliteStore::distinct_values(KeyNumber key, std::string_view from, Toward toward, size_t limit,
                                        std::vector<std::string>& values) {
    State& s = *state_;
    values.clear();
    if (!s.db) return make_status("47", "the data file is not open");
    if (key < kActivityNameKey || key > kLocationKey) return make_status("23", "no such key");
    if (!s.has_records_table) return success();
    // The cursor of the walk: first the caller's value, then each value found. `from` itself is
    // never returned, as both comparisons are strict.
    std::string value(from);
    const bool later = toward == Toward::later;
    while (values.size() < limit) {
        // Nothing sorts before an empty blob, so going earlier from an empty value means beginning
        // at the last one; going later needs no such case, as an empty blob sorts first. Testing
        // `values` too limits this to the first round: if the walk reaches a stored empty value,
        // it ends there instead of starting over. With Ann, Bob and Cy stored, going earlier from
        // an empty value with a limit of 2 gives Cy, Bob.
        const bool from_the_last = !later && value.empty() && values.empty();
        const Statement& statement = from_the_last ? s.distinct[key].last
                                     : later       ? s.distinct[key].after
                                                   : s.distinct[key].before;
        // Made anew in each round, because a statement must be reset before it can be bound again.
        StatementUse use(statement);
        if (!from_the_last) use.bind_blob(1, value.data(), static_cast<int>(value.size()));
        const int stepped = use.step();
        if (stepped == SQLITE_DONE) break;
        if (stepped != SQLITE_ROW) return s.after_read(s.storage_failure("cannot be read"));
        // Copied before the round ends, since the reset frees SQLite's bytes.
        value = std::string(use.column_blob(0));
        values.push_back(value);
    }
    // Fewer values than `limit`, or none, is a success and means that the walk ran out.
    return s.after_read(success());
}

// SQLite counts the entries of the smallest index of the table.
FileStatus SqliteStore::count_records(size_t& count) {
    State& s = *state_;
    count = 0;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table) return success();
    // Prepared for this call alone. It is declared before `use`, so it is reset first and
    // finalized after.
    const Statement statement(s.db.get(), kCountSql);
    if (!statement) return s.after_read(s.storage_failure("cannot be read"));
    StatementUse use(statement);
    // A count gives one row even for an empty table, so anything else is a failure, and `count`
    // stays 0.
    if (use.step() != SQLITE_ROW) return s.after_read(s.storage_failure("cannot be read"));
    count = static_cast<size_t>(use.column_int64(0));
    return s.after_read(success());
}

FileStatus SqliteStore::for_each_record(const std::function<bool(const ActivityRecord&)>& visit) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table) return success();
    // The one shared statement stays active for the whole walk, so `visit` must not start another
    // for_each_record() or close the store. The key of reference and the position are not touched.
    StatementUse use(s.all_records);
    // One record is filled again for each row, so `visit` must copy whatever it wants to keep.
    ActivityRecord record;
    for (;;) {
        const int stepped = use.step();
        if (stepped == SQLITE_DONE) return s.after_read(success());
        if (stepped != SQLITE_ROW) return s.after_read(s.storage_failure("cannot be read"));
        const std::string_view bytes = use.column_blob(0);
        const FileStatus copied = copy_stored_record(bytes, record);
        if (!copied.ok()) return copied;
        // The key column and the key inside the record are stored separately. A record filed under
        // A whose bytes say B would be found by one and shown as the other, so the walk stops
        // there with '30'.
        if (use.column_blob(1) != record.key_text())
            return make_status("30", "the record stored under record_key \"" +
                                         printable_key(use.column_blob(1)) + "\" carries another key");
        // A visitor that returns false ends the walk early, which still counts as a success.
        if (!visit(record)) return s.after_read(success());
    }
}

}  // namespace orviks
