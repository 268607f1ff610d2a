// The indexed data file on SQLite. One table holds every record whole, beside
// its four keys stored as blobs (so they compare byte by byte) and, for each
// alternate key, the write order that keeps duplicates in the order they were
// written. A position is remembered as key bytes and write order; every call
// runs its own short statements, and every change is committed before the
// call returns.
#include "activity/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "activity/companion_files.h"
#include "activity/sqlite_handle.h"

namespace orviks {

namespace {

using sqlite::Statement;
using sqlite::StatementUse;

// The version of the table layout, kept in the database's user_version.
constexpr int kLayoutVersion = 1;

// Write orders that stand before and after every stored duplicate of a value:
// start equal positions before the first record of the value, start greater
// after the last.
constexpr int64_t kBeforeDuplicates = INT64_MIN;
constexpr int64_t kAfterDuplicates = INT64_MAX;

struct KeyField {
    size_t offset;
    int length;
};
constexpr std::array<KeyField, 4> kKeyFields = {{
    {offsetof(ActivityRecord, record_key), sizeof ActivityRecord::record_key},
    {offsetof(ActivityRecord, activity_name), sizeof ActivityRecord::activity_name},
    {offsetof(ActivityRecord, assigned_to), sizeof ActivityRecord::assigned_to},
    {offsetof(ActivityRecord, location), sizeof ActivityRecord::location},
}};

std::string key_bytes(const ActivityRecord& record, int key) {
    return std::string(record.bytes() + kKeyFields[key].offset, kKeyFields[key].length);
}

// The layout of a new data file; application_id is kDataFileApplicationId.
constexpr const char* kCreateLayout =
    "CREATE TABLE IF NOT EXISTS activity ("
    " record_key BLOB NOT NULL PRIMARY KEY,"
    " activity_name BLOB NOT NULL, name_order INTEGER NOT NULL,"
    " assigned_to BLOB NOT NULL, assignee_order INTEGER NOT NULL,"
    " location BLOB NOT NULL, location_order INTEGER NOT NULL,"
    " record BLOB NOT NULL"
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS activity_by_name ON activity (activity_name, name_order);"
    "CREATE INDEX IF NOT EXISTS activity_by_assignee ON activity (assigned_to, assignee_order);"
    "CREATE INDEX IF NOT EXISTS activity_by_location ON activity (location, location_order);"
    "CREATE TABLE IF NOT EXISTS write_counter (last_order INTEGER NOT NULL);"
    "INSERT INTO write_counter SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM write_counter);"
    "PRAGMA application_id = 1330796107;"
    "PRAGMA user_version = 1;";

// The sequential reads of one key of reference. Each returns the record and
// its write order in that key (0 for the primary key, which is unique).
struct KeySql {
    const char* first;        // the first record in the key's order
    const char* last;         // the last record
    const char* after;        // the first record after (?1, ?2)
    const char* before;       // the last record before (?1, ?2)
    const char* from;         // primary key only: the first record at or after ?1
    const char* up_to;        // primary key only: the last record at or before ?1
};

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

constexpr const char* kReadByKeySql = "SELECT record FROM activity WHERE record_key = ?1";
constexpr const char* kNextOrderSql =
    "UPDATE write_counter SET last_order = last_order + ?1 RETURNING last_order";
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
constexpr const char* kKeysFromSql =
    "SELECT record_key FROM activity WHERE record_key >= ?1 ORDER BY record_key";
constexpr const char* kAllRecordsSql = "SELECT record FROM activity ORDER BY record_key";

FileStatus make_status(const char* code, std::string detail = {}) {
    FileStatus status;
    status.code[0] = code[0];
    status.code[1] = code[1];
    status.detail = std::move(detail);
    return status;
}

FileStatus success() { return make_status("00"); }

std::string system_error_text(int error) { return std::strerror(error); }

// What the first bytes of an existing file say it is.
enum class FileKind { empty, data_file, foreign, unreadable };

struct HeaderCheck {
    FileKind kind;
    std::string detail;
};

// Looks at the first 100 bytes (the SQLite header) without SQLite, so that a
// foreign file is never handed to it: SQLite would roll a journal of the
// foreign file's own into it, or leave one beside it.
HeaderCheck check_header(const std::string& file_name) {
    const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {FileKind::unreadable, system_error_text(errno)};
    unsigned char header[100];
    size_t have = 0;
    while (have < sizeof header) {
        const ssize_t got = ::read(fd, header + have, sizeof header - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return {FileKind::unreadable, system_error_text(error)};
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    if (have == 0) return {FileKind::empty, {}};
    static const char kMagic[16] = "SQLite format 3";  // with its terminating zero byte
    if (have < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return {FileKind::foreign, "not an ORVIKS data file"};
    const uint32_t application_id = (uint32_t{header[68]} << 24) | (uint32_t{header[69]} << 16) |
                                    (uint32_t{header[70]} << 8) | uint32_t{header[71]};
    if (application_id != kDataFileApplicationId)
        return {FileKind::foreign, "not an ORVIKS data file"};
    return {FileKind::data_file, {}};
}

// Where a stored position stands in the order of the key of reference.
enum class Place { start, end, point };

struct Position {
    Place place = Place::start;
    std::string key;         // the key's bytes at the point
    int64_t order = 0;       // the write order at the point (0 on the primary key)
    std::string record_key;  // the record standing at the point; empty for a start
};

Position end_of_file() {
    Position position;
    position.place = Place::end;
    return position;
}

struct KeyStatements {
    Statement first, last, after, before, from, up_to;
};

}  // namespace

struct DataFile::State {
    std::string file_name;
    OpenMode mode = OpenMode::read_write;
    bool created = false;
    bool has_records_table = false;
    KeyNumber key = kPrimaryKey;
    Position position;
    // The write orders a rewrite gave the record in each key, for the position.
    std::array<int64_t, 4> pending_orders{};

    // The connection comes first, so that it is closed after the statements.
    sqlite::Database db;
    std::array<KeyStatements, 4> keys;
    Statement read_by_key, next_order, insert, rewrite, remove, all_records, keys_from;

    FileStatus storage_failure(const std::string& what) const {
        std::string detail = what;
        if (db) {
            detail += ": ";
            detail += sqlite3_errmsg(db.get());
        }
        return make_status("30", detail);
    }

    void close_connection() {
        keys = {};
        for (Statement* statement : {&read_by_key, &next_order, &insert, &rewrite, &remove,
                                     &all_records, &keys_from})
            *statement = Statement();
        db.reset();
    }

    FileStatus start(KeyNumber key, const ActivityRecord& record, bool greater);
    int64_t take_write_orders(int64_t count);
    int insert_record(const ActivityRecord& record, int64_t order);
    FileStatus check_unchanged(const ActivityRecord& as_read);
    FileStatus take_next_free_key(ActivityRecord& record);
    FileStatus rewrite_in_transaction(const ActivityRecord& record);
    FileStatus delete_in_transaction(const ActivityRecord& record);
};

DataFile::DataFile() : state_(std::make_unique<State>()) {}
DataFile::~DataFile() = default;

bool DataFile::is_open() const { return state_->db != nullptr; }
const std::string& DataFile::file_name() const { return state_->file_name; }
bool DataFile::created_file() const { return state_->created; }

namespace {

// Runs one statement of constant text and reads its first column as text.
std::string pragma_text(sqlite3* db, const char* sql, int& result) {
    Statement statement(db, sql);
    if (!statement) {
        result = sqlite3_errcode(db);
        return {};
    }
    StatementUse use(statement);
    result = use.step();
    if (result != SQLITE_ROW) return {};
    result = SQLITE_OK;
    return use.column_text(0);
}

}  // namespace

FileStatus DataFile::open(const std::string& file_name, OpenMode mode) {
    State& s = *state_;
    if (s.db) return make_status("41", "the data file is open already");
    s.file_name = file_name;
    s.mode = mode;
    s.created = false;
    s.has_records_table = false;
    s.key = kPrimaryKey;
    s.position = Position{};

    // Find out what is at the name, creating an empty file when nothing is
    // and the file may be created.
    for (int attempt = 0;; ++attempt) {
        struct stat info;
        if (::stat(file_name.c_str(), &info) != 0) {
            if (errno != ENOENT) return make_status("37", system_error_text(errno));
            if (mode == OpenMode::read_only) return make_status("35", "no such file");
            const int fd = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST && attempt < 3) continue;
                return make_status("37", "cannot be created: " + system_error_text(errno));
            }
            ::close(fd);
            s.created = true;
            break;
        }
        if (!S_ISREG(info.st_mode)) return make_status("37", "not a regular file");
        const HeaderCheck header = check_header(file_name);
        if (header.kind == FileKind::unreadable) return make_status("37", header.detail);
        if (header.kind == FileKind::foreign) return make_status("39", header.detail);
        break;
    }

    auto fail = [&](FileStatus status) {
        s.close_connection();
        if (s.created) {
            remove_data_file(file_name);
            s.created = false;
        }
        return status;
    };

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file_name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    s.db.reset(raw);
    if (opened != SQLITE_OK) return fail(s.storage_failure("cannot be opened"));
    sqlite3_extended_result_codes(s.db.get(), 1);
    sqlite3_busy_timeout(s.db.get(), 5000);
    sqlite3* db = s.db.get();

    if (mode == OpenMode::read_write && sqlite3_db_readonly(db, "main") == 1)
        return fail(make_status("37", "cannot be written"));
    if (mode == OpenMode::read_only &&
        sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(s.storage_failure("cannot be opened"));

    // The first read recovers an interrupted change (a journal or a log left
    // by a killed program) before anything is looked at.
    int result = SQLITE_OK;
    const std::string tables = pragma_text(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'activity'",
        result);
    if (result != SQLITE_OK) return fail(s.storage_failure("cannot be read"));
    s.has_records_table = tables != "0";

    if (s.has_records_table) {
        const std::string application_id = pragma_text(db, "PRAGMA application_id", result);
        if (result != SQLITE_OK) return fail(s.storage_failure("cannot be read"));
        if (application_id != std::to_string(kDataFileApplicationId))
            return fail(make_status("39", "not an ORVIKS data file"));
        const std::string version = pragma_text(db, "PRAGMA user_version", result);
        if (result != SQLITE_OK) return fail(s.storage_failure("cannot be read"));
        if (version != std::to_string(kLayoutVersion))
            return fail(make_status("39", "a data file of another version (" + version + ")"));
    } else if (mode == OpenMode::read_write) {
        // A new data file: the layout and the application_id go into the
        // file itself (not into the write-ahead log) before the log is
        // turned on, so that the header always carries the application_id.
        sqlite::WriteTransaction transaction(db);
        if (!transaction.begun()) return fail(s.storage_failure("cannot be set up"));
        if (sqlite3_exec(db, kCreateLayout, nullptr, nullptr, nullptr) != SQLITE_OK ||
            transaction.commit() != SQLITE_OK)
            return fail(s.storage_failure("cannot be set up"));
        s.has_records_table = true;
    }

    if (mode == OpenMode::read_write) {
        const std::string journal = pragma_text(db, "PRAGMA journal_mode = WAL", result);
        if (result != SQLITE_OK || journal != "wal")
            return fail(s.storage_failure("cannot use a write-ahead log"));
        if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(s.storage_failure("cannot be opened"));
    }

    if (s.has_records_table) {
        for (int key = 0; key < 4; ++key) {
            const KeySql& sql = kKeySql[key];
            KeyStatements& statements = s.keys[key];
            statements.first = Statement(db, sql.first);
            statements.last = Statement(db, sql.last);
            statements.after = Statement(db, sql.after);
            statements.before = Statement(db, sql.before);
            if (sql.from) statements.from = Statement(db, sql.from);
            if (sql.up_to) statements.up_to = Statement(db, sql.up_to);
            if (!statements.first || !statements.last || !statements.after ||
                !statements.before || (sql.from && !statements.from) ||
                (sql.up_to && !statements.up_to))
                return fail(s.storage_failure("cannot be read"));
        }
        s.read_by_key = Statement(db, kReadByKeySql);
        s.all_records = Statement(db, kAllRecordsSql);
        if (!s.read_by_key || !s.all_records) return fail(s.storage_failure("cannot be read"));
        if (mode == OpenMode::read_write) {
            s.next_order = Statement(db, kNextOrderSql);
            s.insert = Statement(db, kInsertSql);
            s.rewrite = Statement(db, kRewriteSql);
            s.remove = Statement(db, kDeleteSql);
            s.keys_from = Statement(db, kKeysFromSql);
            if (!s.next_order || !s.insert || !s.rewrite || !s.remove || !s.keys_from)
                return fail(s.storage_failure("cannot be opened"));
        }
    }
    return success();
}

FileStatus DataFile::close() {
    State& s = *state_;
    if (!s.db) return make_status("42", "the data file is not open");
    s.close_connection();
    s.position = Position{};
    s.key = kPrimaryKey;
    return success();
}

namespace {

// Reads the row a sequential statement found: the record, and the new
// position at it. Returns '00', '10' (no row) or a failure.
FileStatus take_row(StatementUse& use, int key, ActivityRecord& record, Position& position,
                    sqlite3* db) {
    const int stepped = use.step();
    if (stepped == SQLITE_DONE) return make_status("10");
    if (stepped != SQLITE_ROW)
        return make_status("30", std::string("cannot be read: ") + sqlite3_errmsg(db));
    const std::string_view bytes = use.column_blob(0);
    if (bytes.size() != ActivityRecord::kSize)
        return make_status("30", "a stored record is not 178 bytes");
    std::memcpy(record.bytes(), bytes.data(), ActivityRecord::kSize);
    position.place = Place::point;
    position.key = key_bytes(record, key);
    position.order = use.column_int64(1);
    position.record_key = key_bytes(record, kPrimaryKey);
    return success();
}

void bind_point(StatementUse& use, const Position& position) {
    use.bind_blob(1, position.key.data(), static_cast<int>(position.key.size()));
    use.bind_int64(2, position.order);
}

}  // namespace

FileStatus DataFile::read_next(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table || s.position.place == Place::end) {
        s.position = end_of_file();
        return make_status("10");
    }
    const KeyStatements& statements = s.keys[s.key];
    const Statement* statement = &statements.first;
    if (s.position.place == Place::point) {
        // On the primary key a start equal includes its value; on the
        // alternate keys the write order does that.
        statement = (s.key == kPrimaryKey && s.position.order == kBeforeDuplicates)
                        ? &statements.from
                        : &statements.after;
    }
    StatementUse use(*statement);
    if (s.position.place == Place::point) bind_point(use, s.position);
    Position found;
    const FileStatus status = take_row(use, s.key, record, found, s.db.get());
    if (status.ok()) s.position = found;
    if (status.at_end()) s.position = end_of_file();
    return status;
}

FileStatus DataFile::read_previous(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table || s.position.place == Place::start) {
        s.position = Position{};
        return make_status("10");
    }
    const KeyStatements& statements = s.keys[s.key];
    const Statement* statement = &statements.last;
    if (s.position.place == Place::point) {
        // On the primary key a start greater leaves its value before the
        // position; on the alternate keys the write order does that.
        statement = (s.key == kPrimaryKey && s.position.order == kAfterDuplicates)
                        ? &statements.up_to
                        : &statements.before;
    }
    StatementUse use(*statement);
    if (s.position.place == Place::point) bind_point(use, s.position);
    Position found;
    const FileStatus status = take_row(use, s.key, record, found, s.db.get());
    if (status.ok()) s.position = found;
    if (status.at_end()) s.position = Position{};
    return status;
}

FileStatus DataFile::read_by_key(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table) return make_status("23");
    const std::string wanted = key_bytes(record, kPrimaryKey);
    StatementUse use(s.read_by_key);
    use.bind_blob(1, wanted.data(), static_cast<int>(wanted.size()));
    const int stepped = use.step();
    if (stepped == SQLITE_DONE) return make_status("23");
    if (stepped != SQLITE_ROW) return s.storage_failure("cannot be read");
    const std::string_view bytes = use.column_blob(0);
    if (bytes.size() != ActivityRecord::kSize)
        return make_status("30", "a stored record is not 178 bytes");
    std::memcpy(record.bytes(), bytes.data(), ActivityRecord::kSize);
    s.key = kPrimaryKey;
    s.position = Position{Place::point, wanted, 0, wanted};
    return success();
}

FileStatus DataFile::start_equal(KeyNumber key, const ActivityRecord& record) {
    if (!state_->db) return make_status("47", "the data file is not open");
    return state_->start(key, record, false);
}

FileStatus DataFile::start_greater(KeyNumber key, const ActivityRecord& record) {
    if (!state_->db) return make_status("47", "the data file is not open");
    return state_->start(key, record, true);
}

// Positions before the first record whose key equals (or is greater than)
// the record's field, when there is one; otherwise '23' and nothing changes.
FileStatus DataFile::State::start(KeyNumber key, const ActivityRecord& record, bool greater) {
    State& s = *this;
    if (key < kPrimaryKey || key > kLocationKey) return make_status("23", "no such key");
    if (!s.has_records_table) return make_status("23");
    const std::string value = key_bytes(record, key);
    const Position start{Place::point, value, greater ? kAfterDuplicates : kBeforeDuplicates, {}};
    const KeyStatements& statements = s.keys[key];
    const Statement& statement =
        (key == kPrimaryKey && !greater) ? statements.from : statements.after;
    StatementUse use(statement);
    bind_point(use, start);
    ActivityRecord found;
    Position ignored;
    const FileStatus status = take_row(use, key, found, ignored, s.db.get());
    if (status.failed()) return status;
    if (status.at_end() || (!greater && key_bytes(found, key) != value)) return make_status("23");
    s.key = key;
    s.position = start;
    return success();
}

// Takes `count` new write orders from the counter; returns the last, or -1.
int64_t DataFile::State::take_write_orders(int64_t count) {
    StatementUse use(next_order);
    use.bind_int64(1, count);
    if (use.step() != SQLITE_ROW) return -1;
    const int64_t last = use.column_int64(0);
    if (use.step() != SQLITE_DONE) return -1;
    return last;
}

// One insert inside the caller's transaction: SQLITE_DONE, or the failure.
int DataFile::State::insert_record(const ActivityRecord& record, int64_t order) {
    StatementUse use(insert);
    for (int key = 0; key < 4; ++key)
        use.bind_blob(key + 1, record.bytes() + kKeyFields[key].offset, kKeyFields[key].length);
    use.bind_int64(5, order);
    use.bind_blob(6, record.bytes(), ActivityRecord::kSize);
    return use.step();
}

namespace {

bool is_duplicate_key(int result) {
    return result == SQLITE_CONSTRAINT_PRIMARYKEY || result == SQLITE_CONSTRAINT_UNIQUE;
}

}  // namespace

FileStatus DataFile::write(const ActivityRecord& record) {
    State& s = *state_;
    if (!s.db || s.mode != OpenMode::read_write)
        return make_status("48", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    const int64_t order = s.take_write_orders(1);
    if (order < 0) return s.storage_failure("cannot be written");
    const int inserted = s.insert_record(record, order);
    if (is_duplicate_key(inserted)) return make_status("22");
    if (inserted != SQLITE_DONE) return s.storage_failure("cannot be written");
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    return success();
}

namespace {

constexpr int kHundredthsPerDay = 24 * 60 * 60 * 100;

// A record_key as hundredths of a second since midnight; -1 when it is not a
// time of day.
int hundredths_of(std::string_view key) {
    if (key.size() != 8) return -1;
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        const char high = key[2 * i], low = key[2 * i + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
        parts[i] = (high - '0') * 10 + (low - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 100 + parts[3];
}

// The eight digits HHMMSShh of a time of day in hundredths.
std::string time_key(int hundredths) {
    const int parts[4] = {hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                          hundredths % 100};
    std::string key(8, '0');
    for (int i = 0; i < 4; ++i) {
        key[2 * i] = static_cast<char>('0' + parts[i] / 10);
        key[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return key;
}

}  // namespace

// Moves the record's key on to the first time of day after it that no stored
// record has, inside the caller's transaction. A key that is no time of day
// counts as the end of the day. '30' when every key of the day is taken.
FileStatus DataFile::State::take_next_free_key(ActivityRecord& record) {
    const int taken = hundredths_of(record.key_text());
    int candidate = taken < 0 ? 0 : (taken + 1) % kHundredthsPerDay;
    // The stored keys are walked in order from the candidate, each one equal
    // to it moving it on by one: the first gap is the free key. A walk that
    // runs past the end of the day starts once more from midnight.
    for (int walk = 0; walk < 2; ++walk) {
        std::string wanted = time_key(candidate);
        StatementUse use(keys_from);
        use.bind_blob(1, wanted.data(), static_cast<int>(wanted.size()));
        bool past_midnight = false;
        for (;;) {
            const int stepped = use.step();
            if (stepped == SQLITE_DONE) break;
            if (stepped != SQLITE_ROW) return storage_failure("cannot be written");
            if (use.column_blob(0) != wanted) break;
            candidate = (candidate + 1) % kHundredthsPerDay;
            if (candidate == taken) return make_status("30", "cannot be written: every record_key is taken");
            if (candidate == 0) {
                past_midnight = true;
                break;
            }
            wanted = time_key(candidate);
        }
        if (!past_midnight) {
            std::memcpy(record.record_key, wanted.data(), sizeof record.record_key);
            return success();
        }
    }
    return make_status("30", "cannot be written: every record_key is taken");
}

FileStatus DataFile::write_new(ActivityRecord& record) {
    State& s = *state_;
    if (!s.db || s.mode != OpenMode::read_write)
        return make_status("48", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    const int64_t order = s.take_write_orders(1);
    if (order < 0) return s.storage_failure("cannot be written");
    ActivityRecord keyed = record;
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

FileStatus DataFile::write_all(const std::vector<ActivityRecord>& records, size_t& refused_index) {
    State& s = *state_;
    if (!s.db || s.mode != OpenMode::read_write)
        return make_status("48", "the data file is not open for writing");
    sqlite::WriteTransaction transaction(s.db.get());
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    if (records.empty()) return success();
    const int64_t last = s.take_write_orders(static_cast<int64_t>(records.size()));
    if (last < 0) return s.storage_failure("cannot be written");
    int64_t order = last - static_cast<int64_t>(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const int inserted = s.insert_record(records[i], ++order);
        if (is_duplicate_key(inserted)) {
            refused_index = i;
            return make_status("22");
        }
        if (inserted != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    return success();
}

// Inside the caller's transaction: '00' while the stored record with the key
// of `as_read` is still byte for byte the same, '23' when there is none, '24'
// when it differs.
FileStatus DataFile::State::check_unchanged(const ActivityRecord& as_read) {
    const std::string wanted = key_bytes(as_read, kPrimaryKey);
    StatementUse use(read_by_key);
    use.bind_blob(1, wanted.data(), static_cast<int>(wanted.size()));
    const int stepped = use.step();
    if (stepped == SQLITE_DONE) return make_status("23");
    if (stepped != SQLITE_ROW) return storage_failure("cannot be read");
    const std::string_view stored = use.column_blob(0);
    if (stored != std::string_view(as_read.bytes(), ActivityRecord::kSize)) return make_status("24");
    return success();
}

// The update of a rewrite inside the caller's transaction; the position at
// the rewritten record stays with it, wherever its new key places it.
FileStatus DataFile::State::rewrite_in_transaction(const ActivityRecord& record) {
    const int64_t order = take_write_orders(1);
    if (order < 0) return storage_failure("cannot be written");
    pending_orders = {0, 0, 0, 0};
    {
        StatementUse use(rewrite);
        for (int key = 0; key < 4; ++key)
            use.bind_blob(key + 1, record.bytes() + kKeyFields[key].offset, kKeyFields[key].length);
        use.bind_blob(5, record.bytes(), ActivityRecord::kSize);
        use.bind_int64(6, order);
        const int stepped = use.step();
        if (stepped == SQLITE_DONE) return make_status("23");
        if (stepped != SQLITE_ROW) return storage_failure("cannot be written");
        for (int key = 1; key < 4; ++key) pending_orders[key] = use.column_int64(key - 1);
        if (use.step() != SQLITE_DONE) return storage_failure("cannot be written");
    }
    return success();
}

FileStatus DataFile::State::delete_in_transaction(const ActivityRecord& record) {
    const std::string key = key_bytes(record, kPrimaryKey);
    StatementUse use(remove);
    use.bind_blob(1, key.data(), static_cast<int>(key.size()));
    if (use.step() != SQLITE_DONE) return storage_failure("cannot be written");
    if (sqlite3_changes(db.get()) == 0) return make_status("23");
    return success();
}

FileStatus DataFile::rewrite(const ActivityRecord& record) { return rewrite_checked(record, nullptr); }

FileStatus DataFile::rewrite(const ActivityRecord& record, const ActivityRecord& as_read) {
    return rewrite_checked(record, &as_read);
}

FileStatus DataFile::rewrite_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    if (!s.db || s.mode != OpenMode::read_write)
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
    // A position at the rewritten record stays with it, wherever its new
    // key places it in the order of reference.
    if (s.position.place == Place::point && s.position.record_key == key_bytes(record, kPrimaryKey)) {
        s.position.key = key_bytes(record, s.key);
        s.position.order = s.pending_orders[s.key];
    }
    return success();
}

FileStatus DataFile::delete_record(const ActivityRecord& record) { return delete_checked(record, nullptr); }

FileStatus DataFile::delete_record(const ActivityRecord& record, const ActivityRecord& as_read) {
    return delete_checked(record, &as_read);
}

FileStatus DataFile::delete_checked(const ActivityRecord& record, const ActivityRecord* as_read) {
    State& s = *state_;
    if (!s.db || s.mode != OpenMode::read_write)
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

FileStatus DataFile::for_each_record(const std::function<bool(const ActivityRecord&)>& visit) {
    State& s = *state_;
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_records_table) return success();
    StatementUse use(s.all_records);
    ActivityRecord record;
    for (;;) {
        const int stepped = use.step();
        if (stepped == SQLITE_DONE) return success();
        if (stepped != SQLITE_ROW) return s.storage_failure("cannot be read");
        const std::string_view bytes = use.column_blob(0);
        if (bytes.size() != ActivityRecord::kSize)
            return make_status("30", "a stored record is not 178 bytes");
        std::memcpy(record.bytes(), bytes.data(), ActivityRecord::kSize);
        if (!visit(record)) return success();
    }
}

void remove_data_file(const std::string& file_name) {
    ::unlink(file_name.c_str());
    for (const char* suffix : kCompanionSuffixes) ::unlink((file_name + suffix).c_str());
}

}  // namespace orviks
