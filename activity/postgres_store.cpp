// The store on PostgreSQL: the open, the reads and positions. One table holds
// every record whole, beside its four keys (bytea, so they compare byte by
// byte) and, for each alternate key, the write order that keeps duplicates
// in the order they were written. A position is remembered as key bytes and
// write order; every call runs its own short statements. The changes are in
// postgres_store_writes.cpp.
#include "activity/postgres_store.h"

#include <cassert>
#include <cstring>

#include "activity/postgres_store_state.h"
#include "activity/record_check.h"
#include "activity/store_name.h"
#include "activity/test_hooks.h"

namespace orviks {

using namespace postgres_store_detail;

namespace {

// Indexed by key number, then by the kind of seek. Every statement returns the record and its
// write order, so take_row can read them alike; the primary key has no such order and gives a
// bigint 0. Alternate keys compare as a pair: with rows (A,4), (A,7), (B,1), a seek after (A,4)
// finds (A,7) and not B, so no duplicate is skipped. Each comparison must agree with its ORDER BY.
// Entries with a null name are not prepared and must not be run.
constexpr std::array<KeyStatements, 4> kKeyStatements = {{
    {{"first_0", "SELECT record, 0::bigint FROM orviks.activity ORDER BY record_key LIMIT 1", ""},
     {"last_0", "SELECT record, 0::bigint FROM orviks.activity ORDER BY record_key DESC LIMIT 1", ""},
     {"after_0",
      "SELECT record, 0::bigint FROM orviks.activity WHERE record_key > $1 ORDER BY record_key LIMIT 1", "b"},
     {"before_0",
      "SELECT record, 0::bigint FROM orviks.activity WHERE record_key < $1 ORDER BY record_key DESC LIMIT 1",
      "b"},
     {"from_0",
      "SELECT record, 0::bigint FROM orviks.activity WHERE record_key >= $1 ORDER BY record_key LIMIT 1", "b"},
     {"up_to_0",
      "SELECT record, 0::bigint FROM orviks.activity WHERE record_key <= $1 ORDER BY record_key DESC LIMIT 1",
      "b"}},
    {{"first_1", "SELECT record, name_order FROM orviks.activity ORDER BY activity_name, name_order LIMIT 1", ""},
     {"last_1",
      "SELECT record, name_order FROM orviks.activity ORDER BY activity_name DESC, name_order DESC LIMIT 1", ""},
     {"after_1",
      "SELECT record, name_order FROM orviks.activity WHERE (activity_name, name_order) > ($1, $2)"
      " ORDER BY activity_name, name_order LIMIT 1",
      "bi"},
     {"before_1",
      "SELECT record, name_order FROM orviks.activity WHERE (activity_name, name_order) < ($1, $2)"
      " ORDER BY activity_name DESC, name_order DESC LIMIT 1",
      "bi"},
     {nullptr, nullptr, nullptr},
     {nullptr, nullptr, nullptr}},
    {{"first_2",
      "SELECT record, assignee_order FROM orviks.activity ORDER BY assigned_to, assignee_order LIMIT 1", ""},
     {"last_2",
      "SELECT record, assignee_order FROM orviks.activity ORDER BY assigned_to DESC, assignee_order DESC LIMIT 1",
      ""},
     {"after_2",
      "SELECT record, assignee_order FROM orviks.activity WHERE (assigned_to, assignee_order) > ($1, $2)"
      " ORDER BY assigned_to, assignee_order LIMIT 1",
      "bi"},
     {"before_2",
      "SELECT record, assignee_order FROM orviks.activity WHERE (assigned_to, assignee_order) < ($1, $2)"
      " ORDER BY assigned_to DESC, assignee_order DESC LIMIT 1",
      "bi"},
     {nullptr, nullptr, nullptr},
     {nullptr, nullptr, nullptr}},
    {{"first_3", "SELECT record, location_order FROM orviks.activity ORDER BY location, location_order LIMIT 1",
      ""},
     {"last_3",
      "SELECT record, location_order FROM orviks.activity ORDER BY location DESC, location_order DESC LIMIT 1",
      ""},
     {"after_3",
      "SELECT record, location_order FROM orviks.activity WHERE (location, location_order) > ($1, $2)"
      " ORDER BY location, location_order LIMIT 1",
      "bi"},
     {"before_3",
      "SELECT record, location_order FROM orviks.activity WHERE (location, location_order) < ($1, $2)"
      " ORDER BY location DESC, location_order DESC LIMIT 1",
      "bi"},
     {nullptr, nullptr, nullptr},
     {nullptr, nullptr, nullptr}},
}};

// These compare the value alone, without the write order, so one step passes over all the
// duplicates of a value. The entry for the primary key is empty because distinct_values refuses
// that key.
constexpr std::array<DistinctStatements, 4> kDistinctStatements = {{
    {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}},
    {{"distinct_after_1",
      "SELECT activity_name FROM orviks.activity WHERE activity_name > $1 ORDER BY activity_name LIMIT 1", "b"},
     {"distinct_before_1",
      "SELECT activity_name FROM orviks.activity WHERE activity_name < $1 ORDER BY activity_name DESC LIMIT 1",
      "b"},
     {"distinct_last_1", "SELECT activity_name FROM orviks.activity ORDER BY activity_name DESC LIMIT 1", ""}},
    {{"distinct_after_2",
      "SELECT assigned_to FROM orviks.activity WHERE assigned_to > $1 ORDER BY assigned_to LIMIT 1", "b"},
     {"distinct_before_2",
      "SELECT assigned_to FROM orviks.activity WHERE assigned_to < $1 ORDER BY assigned_to DESC LIMIT 1", "b"},
     {"distinct_last_2", "SELECT assigned_to FROM orviks.activity ORDER BY assigned_to DESC LIMIT 1", ""}},
    {{"distinct_after_3", "SELECT location FROM orviks.activity WHERE location > $1 ORDER BY location LIMIT 1",
      "b"},
     {"distinct_before_3",
      "SELECT location FROM orviks.activity WHERE location < $1 ORDER BY location DESC LIMIT 1", "b"},
     {"distinct_last_3", "SELECT location FROM orviks.activity ORDER BY location DESC LIMIT 1", ""}},
}};

// Returns no write order, so take_row, which reads a second column, cannot be used on its result;
// read_by_key builds the position itself.
constexpr pg::StatementSql kReadByKey = {"read_by_key", "SELECT record FROM orviks.activity WHERE record_key = $1",
                                         "b"};
constexpr pg::StatementSql kReadIdentifier = {"read_identifier",
                                              "SELECT identifier FROM orviks.schedule_identifier", ""};
// count(*) is a bigint, which is why the result can be read with int64_at.
constexpr pg::StatementSql kCountRecords = {"count_records", "SELECT count(*) FROM orviks.activity", ""};

// The snapshot of for_each_record: a cursor over every record with the key
// it is stored under (which its own bytes must carry too), read in chunks.
constexpr const char* kBeginSnapshotSql = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
// The cursor exists only inside its transaction and closes when that ends, so no CLOSE is sent and
// the name can be used again by the next walk.
constexpr const char* kDeclareSnapshotSql =
    "DECLARE orviks_snapshot NO SCROLL CURSOR FOR"
    " SELECT record, record_key FROM orviks.activity ORDER BY record_key";
// The walk stops at the first empty chunk, not at a short one: 4,500 records arrive as 2000, 2000,
// 500 and 0 rows. A chunk of 2000 records holds 356,000 bytes of record data.
constexpr const char* kFetchSnapshotSql = "FETCH FORWARD 2000 FROM orviks_snapshot";

using key_position::end_of_file;

// A stored record's bytes into the record: '30' when they are not 178 bytes
// (a damaged row), which no program wrote.
FileStatus copy_stored_record(std::string_view bytes, ActivityRecord& record) {
    // The size is checked before the copy because memcpy takes kSize bytes whatever the row holds,
    // and a shorter value would be read past its end. On a mismatch the caller's record stays
    // untouched.
    if (bytes.size() != ActivityRecord::kSize) return make_status("30", "a stored record is not 178 bytes");
    std::memcpy(record.bytes(), bytes.data(), ActivityRecord::kSize);
    return success();
}

}  // namespace

PostgresStore::PostgresStore() : state_(std::make_unique<State>()) {}
// Defined here, where State is a complete type, as the unique_ptr needs in order to delete it.
PostgresStore::~PostgresStore() = default;

bool PostgresStore::is_open() const { return state_->open; }
// Set by every open() that gets past the check for an open store, even one that then fails, and
// kept after close().
const std::string& PostgresStore::file_name() const { return state_->shown_name; }
bool PostgresStore::created_file() const { return state_->created; }

// A prepared statement belongs to one server session, so this runs again on every new connection.
// The server checks the tables and columns while preparing, so the layout must exist first. With 3
// single statements, 6 seeks on the primary key, 4 on each of three alternate keys and 9 distinct
// walks, 30 are prepared; the first failure ends it.
FileStatus PostgresStore::State::prepare_read_statements() {
    std::vector<const pg::StatementSql*> statements = {&kReadByKey, &kReadIdentifier, &kCountRecords};
    for (const KeyStatements& seeks : kKeyStatements)
        for (const pg::StatementSql* statement :
             {&seeks.first, &seeks.last, &seeks.after, &seeks.before, &seeks.from, &seeks.up_to})
            if (statement->name) statements.push_back(statement);
    for (const DistinctStatements& walks : kDistinctStatements)
        for (const pg::StatementSql* statement : {&walks.after, &walks.before, &walks.last})
            if (statement->name) statements.push_back(statement);
    for (const pg::StatementSql* statement : statements) {
        const pg::Result prepared = pg::prepare(db(), *statement);
        if (!pg::succeeded(prepared)) return pg::failure("cannot be opened", db(), prepared.get());
    }
    return success();
}

// A read-only open never prepares the write statements, so nothing may run one in that mode.
FileStatus PostgresStore::State::prepare_statements() {
    FileStatus status = prepare_read_statements();
    if (status.ok() && mode != OpenMode::read_only) status = prepare_write_statements();
    return status;
}

// Used by open() and again by reconnect_if_lost(), with the name and mode that open() stored. The
// order matters: the session settings come before the first look at the layout, and statements are
// prepared only once the layout exists. If it is missing and the mode is neither read_only nor
// read_write, the result is success with has_layout false, and the reads then answer as for an
// empty file.
FileStatus PostgresStore::State::connect() {
    has_layout = false;
    FileStatus status = pg::connect(name, connection);
    if (status.ok()) status = pg::set_up_session(db(), mode == OpenMode::read_only);
    if (!status.ok()) {
        connection.reset();
        return status;
    }
    const pg::Layout layout = pg::check_layout(db(), status);
    if (layout == pg::Layout::missing && mode == OpenMode::read_only)
        status = make_status("35", "holds no ORVIKS schedule (this database has no schema orviks)");
    if (layout == pg::Layout::missing && mode == OpenMode::read_write) {
        // The first open for reading and writing makes the layout.
        pg::Transaction transaction(db(), "BEGIN");
        status = transaction.begun() ? pg::create_layout(db())
                                     : pg::failure("cannot be set up", db(), transaction.begin_result().get());
        // If the creation failed there is no commit, and the transaction's destructor rolls back
        // at the end of this block, so no half-made layout stays behind.
        if (status.ok()) {
            const pg::Result committed = transaction.commit();
            if (!pg::succeeded(committed)) status = pg::failure("cannot be set up", db(), committed.get());
        }
        created = status.ok();
        has_layout = status.ok();
    }
    // A foreign layout needs no branch of its own: check_layout has put the reason in status, and
    // that leads to the cleanup below.
    if (layout == pg::Layout::ours) has_layout = true;
    if (status.ok() && has_layout) status = prepare_statements();
    // The common exit for a foreign or missing layout, a failed creation and a failed prepare: a
    // connection that is not fully set up is not kept.
    if (!status.ok()) {
        connection.reset();
        has_layout = false;
    }
    return status;
}

// The first step of the public reads and starts. The position survives a reconnect because it is
// held here as key bytes and write order, not as a cursor on the server, so the next read goes on
// from the same point.
FileStatus PostgresStore::State::ready() {
    if (!open) return make_status("47", "the data file is not open");
    return reconnect_if_lost();
}

FileStatus PostgresStore::State::reconnect_if_lost() {
    if (!pg::connection_lost(db())) return success();
    // The batch is dropped before connect() replaces the connection, so none is carried over into
    // the new session.
    batch.reset();
    return connect();
}

// Runs a prepared read and sets status; the result may be used only when status is ok, and is null
// when reconnecting failed. Callers check has_layout first, since without a layout nothing was
// prepared.
pg::Result PostgresStore::State::run_read(const pg::StatementSql& statement, const pg::Parameters& parameters,
                                          FileStatus& status) {
    status = reconnect_if_lost();
    if (!status.ok()) return nullptr;
    pg::Result result = pg::run_prepared(db(), statement, parameters);
    // libpq often notices a lost connection only when a statement fails on it, so the check above
    // can miss the loss. The read is then repeated once, which is harmless because a SELECT
    // changes nothing and its parameters are still at hand. Inside a batch it is not repeated: the
    // failure is reported.
    if (!pg::succeeded(result) && pg::connection_lost(db()) && !batch) {
        status = reconnect_if_lost();
        if (!status.ok()) return nullptr;
        result = pg::run_prepared(db(), statement, parameters);
    }
    status = pg::succeeded(result) ? success() : pg::failure("cannot be read", db(), result.get());
    return result;
}

FileStatus PostgresStore::open(const std::string& uri, OpenMode mode) {
    State& s = *state_;
    if (s.open) return make_status("41", "the data file is open already");
    // The name and mode must be stored before connect(), which reads both from the state. A failed
    // open leaves the store closed, so open() can be called again.
    s.name = uri;
    s.shown_name = display_name(uri);
    s.mode = mode;
    s.created = false;
    s.key = kPrimaryKey;
    s.position = Position{};
    const FileStatus status = s.connect();
    s.open = status.ok();
    return status;
}

FileStatus PostgresStore::close() {
    State& s = *state_;
    if (!s.open) return make_status("42", "the data file is not open");
    // The batch goes before the connection, as in reconnect_if_lost(). The shown name and the
    // created flag are left as they were.
    s.batch.reset();
    s.connection.reset();
    s.open = false;
    s.has_layout = false;
    s.position = Position{};
    s.key = kPrimaryKey;
    return success();
}

namespace {

// Reads the row a sequential read found: the record, and the new position at
// it. '00', '10' (no row) or a failure.
FileStatus take_row(const pg::Result& result, int key, ActivityRecord& record, Position& position) {
    // No row is not a failure here, and record and position are untouched. The caller decides what
    // it means: the end of the file for a sequential read, '23' for a start.
    if (pg::row_count(result) == 0) return make_status("10");
    const FileStatus copied = copy_stored_record(pg::bytes_at(result, 0, 0), record);
    if (!copied.ok()) return copied;
    position.place = Place::point;
    // The key comes from the record's own bytes, not from a column, yet the next seek compares it
    // with the key columns. Reading on therefore relies on each row's key columns agreeing with
    // its record.
    position.key = key_bytes(record, key);
    position.order = pg::int64_at(result, 0, 1);
    position.record_key = key_bytes(record, kPrimaryKey);
    return success();
}

// The point of a position as the parameters of a seek from it: the key, and
// on an alternate key the write order.
pg::Parameters point_of(KeyNumber key, const Position& position) {
    pg::Parameters parameters;
    parameters.bytes(position.key);
    // The number and order of the parameters must match the statement: $1 alone for the primary
    // key (types "b"), $1 and $2 for an alternate key ("bi"). The server refuses a wrong count.
    if (key != kPrimaryKey) parameters.int64(position.order);
    return parameters;
}

}  // namespace

FileStatus PostgresStore::read_next(ActivityRecord& record) {
    State& s = *state_;
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    // Without a layout the schedule reads as an empty file. Once at the end, further calls give
    // '10' again without asking the server, even if records were added meanwhile.
    if (!s.has_layout || s.position.place == Place::end) {
        s.position = end_of_file();
        return make_status("10");
    }
    // The state picks the kind of seek, and the seek picks the statement. Seek::first takes no
    // parameters; the others bind the remembered point.
    const Seek seek = key_position::seek_for_next(s.key, s.position);
    FileStatus status;
    const pg::Result result = s.run_read(
        kKeyStatements[s.key].of(seek), seek == Seek::first ? pg::Parameters() : point_of(s.key, s.position), status);
    if (!status.ok()) return status;
    // The new position is built apart and stored only after a full success, so a failed read
    // leaves the old one and the same read can be tried again.
    Position found;
    status = take_row(result, s.key, record, found);
    if (status.ok()) s.position = found;
    if (status.at_end()) s.position = end_of_file();
    return status;
}

// The mirror of read_next: the statements run in descending order, Seek::last is the one without
// parameters, and running out of records resets the position to the default one instead of the
// end.
FileStatus PostgresStore::read_previous(ActivityRecord& record) {
    State& s = *state_;
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (!s.has_layout || s.position.place == Place::start) {
        s.position = Position{};
        return make_status("10");
    }
    const Seek seek = key_position::seek_for_previous(s.key, s.position);
    FileStatus status;
    const pg::Result result = s.run_read(
        kKeyStatements[s.key].of(seek), seek == Seek::last ? pg::Parameters() : point_of(s.key, s.position), status);
    if (!status.ok()) return status;
    Position found;
    status = take_row(result, s.key, record, found);
    if (status.ok()) s.position = found;
    if (status.at_end()) s.position = Position{};
    return status;
}

FileStatus PostgresStore::read_by_key(std::string_view record_key, ActivityRecord& record) {
    State& s = *state_;
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (!s.has_layout) return make_status("23");
    const std::string wanted(record_key);  // a copy: the key may lie in the record read into
    FileStatus status;
    const pg::Result result = s.run_read(kReadByKey, pg::Parameters().bytes(wanted), status);
    if (!status.ok()) return status;
    if (pg::row_count(result) == 0) return make_status("23");
    status = copy_stored_record(pg::bytes_at(result, 0, 0), record);
    if (!status.ok()) return status;
    // Only a successful read moves the position, and it also makes the primary key current,
    // whichever key was in use before. The write order is 0, the same as the primary-key
    // statements return.
    s.key = kPrimaryKey;
    s.position = Position{Place::point, wanted, 0, wanted};
    return success();
}

FileStatus PostgresStore::start_equal(KeyNumber key, std::string_view value) {
    if (const FileStatus ready = state_->ready(); !ready.ok()) return ready;
    return state_->start(key, value, false);
}

FileStatus PostgresStore::start_greater(KeyNumber key, std::string_view value) {
    if (const FileStatus ready = state_->ready(); !ready.ok()) return ready;
    return state_->start(key, value, true);
}

// Positions before the first record whose key equals (or is greater than)
// the value, when there is one; otherwise '23' and nothing changes.
FileStatus PostgresStore::State::start(KeyNumber start_key, std::string_view key_value, bool greater) {
    // The range is checked before start_key is used as an index into kKeyStatements.
    if (start_key < kPrimaryKey || start_key > kLocationKey) return make_status("23", "no such key");
    if (!has_layout) return make_status("23");
    const std::string value(key_value);
    const Position start = key_position::start_position(value, greater);
    FileStatus status;
    const pg::Result result = run_read(kKeyStatements[start_key].of(key_position::seek_for_start(start_key, greater)),
                                       point_of(start_key, start), status);
    if (!status.ok()) return status;
    ActivityRecord found;
    Position ignored;
    status = take_row(result, start_key, found, ignored);
    if (status.failed()) return status;
    // The seek can land on a later key, so an equal start must compare: looking for B among A and
    // C finds C, which gives '23'. The comparison covers whole byte strings, length included.
    if (status.at_end() || (!greater && key_bytes(found, start_key) != value)) return make_status("23");
    key = start_key;
    // The starting point is stored, not the position of the row just found, so the next read_next
    // seeks again from there and returns that record itself instead of the one after it.
    position = start;
    return success();
}

StorePosition PostgresStore::position() const { return key_position::to_store_position(state_->key, state_->position); }

// Runs no statement, so it needs no connection. The position should be one that position() gave,
// since its key is later used as an index into kKeyStatements.
void PostgresStore::restore_position(const StorePosition& position) {
    State& s = *state_;
    assert(position.place >= static_cast<int>(Place::start) && position.place <= static_cast<int>(Place::point));
    s.key = position.key;
    s.position = key_position::from_store_position(position);
}

// One index seek a value: the next distinct value is the first key after the
// one just found, the previous the last key before it.
FileStatus PostgresStore::distinct_values(KeyNumber key, std::string_view from, Toward toward, size_t limit,
                                          std::vector<std::string>& values) {
    State& s = *state_;
    // If a later step fails, the values found before it stay in the vector beside the failure
    // status.
    values.clear();
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (key < kActivityNameKey || key > kLocationKey) return make_status("23", "no such key");
    if (!s.has_layout) return success();
    std::string value(from);
    const bool later = toward == Toward::later;
    while (values.size() < limit) {
        // Going backwards from an empty value means from the very end, since no key sorts before
        // an empty one. The test of values.empty() limits this to the first step: if an empty key
        // is itself found, the walk ends there instead of starting over from the last.
        const bool from_the_last = !later && value.empty() && values.empty();
        const DistinctStatements& walks = kDistinctStatements[key];
        const pg::StatementSql& statement = from_the_last ? walks.last : later ? walks.after : walks.before;
        FileStatus status;
        const pg::Result result =
            s.run_read(statement, from_the_last ? pg::Parameters() : pg::Parameters().bytes(value), status);
        if (!status.ok()) return status;
        // Fewer values than the limit is a success. With names A, A, B, C, going backwards from C
        // with a limit of 5 gives B and A after three queries, the last of them empty.
        if (pg::row_count(result) == 0) break;
        value = std::string(pg::bytes_at(result, 0, 0));
        values.push_back(value);
    }
    return success();
}

FileStatus PostgresStore::for_each_record(const std::function<bool(const ActivityRecord&)>& visit) {
    State& s = *state_;
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (!s.has_layout) return success();
    FileStatus status;
    const auto read_failure = [&s](const pg::Result& result) { return pg::failure("cannot be read", s.db(), result.get()); };
    // An optional, because a Transaction cannot be assigned and the retry below needs a second
    // one. Every early return destroys it, which rolls back if it had begun.
    std::optional<pg::Transaction> snapshot;
    snapshot.emplace(s.db(), kBeginSnapshotSql);
    if (!snapshot->begun() && pg::connection_lost(s.db()) && !s.batch) {
        // Nothing was read yet: once more on a new connection.
        snapshot.reset();
        // The old snapshot had to go first, because it holds a bare pointer to the connection that
        // this call replaces. After the first record is visited there is no such retry: it would
        // hand records out twice, from a different snapshot.
        status = s.reconnect_if_lost();
        if (!status.ok()) return status;
        snapshot.emplace(s.db(), kBeginSnapshotSql);
    }
    if (!snapshot->begun()) return read_failure(snapshot->begin_result());
    const pg::Result declared = pg::run(s.db(), kDeclareSnapshotSql);
    if (!pg::succeeded(declared)) return read_failure(declared);
    ActivityRecord record;
    // The result of the send need not be checked: after a failed send receive() gives null, which
    // libpq reports as a fatal error, so the loop returns a read failure.
    pg::send(s.db(), kFetchSnapshotSql);
    for (;;) {
        // Takes every pending result, which libpq requires before another statement can be sent on
        // the connection.
        const pg::Result chunk = pg::receive(s.db());
        if (!pg::succeeded(chunk)) return read_failure(chunk);
        // A copy is called, so that the hook may clear itself.
        if (const auto hook = test_hooks::after_snapshot_chunk_is_fetched) hook();
        const int rows = pg::row_count(chunk);
        // Nothing is sent after an empty chunk, so no fetch is outstanding when the commit runs.
        if (rows == 0) break;
        // The server reads the next chunk while this one is handed on.
        const bool fetching = pg::send(s.db(), kFetchSnapshotSql);
        // While these rows are visited, a fetch is under way on the same connection. The visitor
        // must not run statements through this store, because libpq would discard the pending
        // chunk.
        for (int row = 0; row < rows; ++row) {
            // One record object is used for all rows, so a visitor must copy whatever it wants to
            // keep.
            status = copy_stored_record(pg::bytes_at(chunk, row, 0), record);
            if (status.ok() && pg::bytes_at(chunk, row, 1) != record.key_text())
                status = make_status("30", "the record stored under record_key \"" +
                                               printable_key(pg::bytes_at(chunk, row, 1)) + "\" carries another key");
            // When the visitor returns false, status is still ok, so stopping early counts as
            // success; a damaged row ends the walk with '30' before it is visited.
            if (!status.ok() || !visit(record)) {
                // Reads out the chunk requested ahead before the snapshot's destructor sends its
                // ROLLBACK.
                if (fetching) pg::receive(s.db());
                return status;
            }
        }
    }
    // The commit also closes the cursor. If it fails, the walk is reported as failed although
    // every record has already been visited.
    const pg::Result ended = snapshot->commit();
    if (!pg::succeeded(ended)) return read_failure(ended);
    return success();
}

FileStatus PostgresStore::read_schedule_identifier(std::string& identifier) {
    State& s = *state_;
    identifier.clear();
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (!s.has_layout) return success();
    FileStatus status;
    const pg::Result result = s.run_read(kReadIdentifier, pg::Parameters(), status);
    if (!status.ok()) return status;
    // A missing layout and an empty table both leave the identifier empty with a success status,
    // so callers must test the string too.
    if (pg::row_count(result) > 0) identifier = std::string(pg::bytes_at(result, 0, 0));
    return success();
}

FileStatus PostgresStore::count_records(size_t& count) {
    State& s = *state_;
    // Set to zero first, so a failed call and a missing layout both leave 0; only the status tells
    // them apart.
    count = 0;
    if (const FileStatus ready = s.ready(); !ready.ok()) return ready;
    if (!s.has_layout) return success();
    FileStatus status;
    const pg::Result result = s.run_read(kCountRecords, pg::Parameters(), status);
    if (!status.ok()) return status;
    if (pg::row_count(result) > 0) count = static_cast<size_t>(pg::int64_at(result, 0, 0));
    return success();
}

}  // namespace orviks
