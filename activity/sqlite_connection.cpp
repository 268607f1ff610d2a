// Opening data file connections defensively, the data file's layout, and the
// plain words for a failure.
#include "activity/sqlite_connection.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace orviks::sqlite {

namespace {

// The indexes of the three alternate keys, built with the layout and again
// by a bulk load that dropped them (drop_key_indexes).
#define ORVIKS_KEY_INDEXES                                                                      \
    "CREATE INDEX IF NOT EXISTS activity_by_name ON activity (activity_name, name_order);"      \
    "CREATE INDEX IF NOT EXISTS activity_by_assignee ON activity (assigned_to, assignee_order);" \
    "CREATE INDEX IF NOT EXISTS activity_by_location ON activity (location, location_order);"

constexpr const char* kCreateKeyIndexes = ORVIKS_KEY_INDEXES;
constexpr const char* kDropKeyIndexes =
    "DROP INDEX activity_by_name; DROP INDEX activity_by_assignee; DROP INDEX activity_by_location;";

// The tables of the activities, the whole layout of version 1.
constexpr const char* kActivityTables =
    "CREATE TABLE IF NOT EXISTS activity ("
    " record_key BLOB NOT NULL PRIMARY KEY,"
    " activity_name BLOB NOT NULL, name_order INTEGER NOT NULL,"
    " assigned_to BLOB NOT NULL, assignee_order INTEGER NOT NULL,"
    " location BLOB NOT NULL, location_order INTEGER NOT NULL,"
    " record BLOB NOT NULL"
    ") WITHOUT ROWID;"
    ORVIKS_KEY_INDEXES
    "CREATE TABLE IF NOT EXISTS write_counter (last_order INTEGER NOT NULL);"
    "INSERT INTO write_counter SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM write_counter);";

// Added in version 2: the one row that holds the schedule identifier.
constexpr const char* kIdentifierTable =
    "CREATE TABLE IF NOT EXISTS schedule_identifier ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " identifier TEXT NOT NULL"
    ");";

// The marks of a data file of this layout: application_id "ORVK" and the
// layout version (kLayoutVersion).
constexpr const char* kMarks =
    "PRAGMA application_id = 1330796107;"
    "PRAGMA user_version = 2;";
constexpr const char* kUpgradedVersion = "PRAGMA user_version = 2";
static_assert(kLayoutVersion == 2, "kMarks and kUpgradedVersion carry the layout version");
#undef ORVIKS_KEY_INDEXES

constexpr const char* kSchemaSql =
    "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name";

using SchemaRow = std::tuple<std::string, std::string, std::string, std::string>;

// Every object of the schema; `result` SQLITE_OK unless reading failed.
std::vector<SchemaRow> schema_of(sqlite3* db, int& result) {
    std::vector<SchemaRow> rows;
    Statement statement(db, kSchemaSql);
    if (!statement) {
        result = sqlite3_extended_errcode(db);
        return rows;
    }
    StatementUse use(statement);
    for (;;) {
        result = use.step();
        if (result == SQLITE_DONE) break;
        if (result != SQLITE_ROW) return rows;
        rows.emplace_back(use.column_text(0), use.column_text(1), use.column_text(2), use.column_text(3));
    }
    result = SQLITE_OK;
    return rows;
}

// The schema SQLite records for the given tables.
std::vector<SchemaRow> schema_made_by(const char* tables_sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    int result = SQLITE_OK;
    if (!db || sqlite3_exec(db.get(), tables_sql, nullptr, nullptr, nullptr) != SQLITE_OK) return {};
    return schema_of(db.get(), result);
}

// The schema of a data file of this layout, and that of version 1.
const std::vector<SchemaRow>& reference_schema() {
    static const std::vector<SchemaRow> reference =
        schema_made_by((std::string(kActivityTables) + kIdentifierTable).c_str());
    return reference;
}
const std::vector<SchemaRow>& version_1_schema() {
    static const std::vector<SchemaRow> reference = schema_made_by(kActivityTables);
    return reference;
}

// The user_version of the open database, or -1 when it cannot be read.
int user_version_of(sqlite3* db) {
    Statement statement(db, "PRAGMA user_version");
    if (!statement) return -1;
    StatementUse use(statement);
    if (use.step() != SQLITE_ROW) return -1;
    return static_cast<int>(use.column_int64(0));
}

}  // namespace

std::string uri_of(const std::string& file_name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = file_name.rfind('/', 0) == 0 ? "file://" : "file:";
    for (const char c : file_name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

int open_connection(const std::string& file_name, Access access, Database& db) {
    std::string uri = uri_of(file_name);
    // A connection is used by one thread at a time (the one that opened
    // it), so SQLite need not lock it at every call.
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (access == Access::read_write) {
        flags |= SQLITE_OPEN_READWRITE;
    } else if (access == Access::read_only) {
        // Opened for writing where it can be, so that a log left by a killed
        // program is recovered and the log is removed again on close; no
        // record is written (query_only).
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        uri += "?immutable=1";
    }
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(uri.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (opened != SQLITE_OK) return opened;
    sqlite3* connection = db.get();
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_timeout(connection, 5000);
    auto configure = [connection](int option, int value) {
        return sqlite3_db_config(connection, option, value, static_cast<int*>(nullptr));
    };
    int result = configure(SQLITE_DBCONFIG_DEFENSIVE, 1);
    if (result == SQLITE_OK) result = configure(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0);
    if (result == SQLITE_OK) result = configure(SQLITE_DBCONFIG_ENABLE_VIEW, 0);
    if (result == SQLITE_OK)
        result = sqlite3_exec(connection, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK && access != Access::read_write)
        result = sqlite3_exec(connection, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    return result;
}

int set_up_layout(sqlite3* db) {
    WriteTransaction transaction(db);
    if (!transaction.begun()) return transaction.begin_result();
    for (const char* sql : {kActivityTables, kIdentifierTable, kMarks}) {
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) return result;
    }
    return transaction.commit();
}

int upgrade_layout(sqlite3* db) {
    WriteTransaction transaction(db);
    if (!transaction.begun()) return transaction.begin_result();
    // Another program may have upgraded the file since it was looked at:
    // only a file still of version 1 is changed.
    const int version = user_version_of(db);
    if (version < 0) return sqlite3_extended_errcode(db);
    if (version != 1) return SQLITE_OK;
    for (const char* sql : {kIdentifierTable, kUpgradedVersion}) {
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) return result;
    }
    return transaction.commit();
}

int drop_key_indexes(sqlite3* db) { return sqlite3_exec(db, kDropKeyIndexes, nullptr, nullptr, nullptr); }

int create_key_indexes(sqlite3* db, const std::function<void()>& after_each) {
    // One statement at a time: the SQL holds one per index.
    const char* next = kCreateKeyIndexes;
    while (*next != '\0') {
        sqlite3_stmt* raw = nullptr;
        const char* rest = nullptr;
        int result = sqlite3_prepare_v2(db, next, -1, &raw, &rest);
        if (result != SQLITE_OK) return result;
        const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
        next = rest;
        if (!statement) continue;  // blanks after the last one
        result = sqlite3_step(statement.get());
        if (result != SQLITE_DONE) return result;
        if (after_each) after_each();
    }
    return SQLITE_OK;
}

Layout check_layout(sqlite3* db, std::string& detail, int& result) {
    const std::vector<SchemaRow> schema = schema_of(db, result);
    if (result != SQLITE_OK) return Layout::foreign;
    if (schema.empty()) return Layout::empty;
    const std::vector<SchemaRow>& reference = reference_schema();
    if (schema == reference) return Layout::ours;
    if (schema == version_1_schema()) return Layout::ours_version_1;
    // Name the first object that is not one of ours, or the first of ours
    // that is missing or changed.
    for (const SchemaRow& row : schema) {
        bool known = false;
        for (const SchemaRow& ours : reference) known = known || row == ours;
        if (!known) {
            detail = "it holds the " + std::get<0>(row) + " \"" + std::get<1>(row) + "\", which is not ours";
            return Layout::foreign;
        }
    }
    for (const SchemaRow& ours : reference) {
        bool found = false;
        for (const SchemaRow& row : schema) found = found || row == ours;
        if (!found) {
            detail = "its " + std::get<0>(ours) + " \"" + std::get<1>(ours) + "\" is missing";
            return Layout::foreign;
        }
    }
    detail = "its layout is not ours";
    return Layout::foreign;
}

std::string failure_cause(sqlite3* db) {
    if (db == nullptr) return "out of memory";
    const int code = sqlite3_extended_errcode(db);
    const int primary = code & 0xff;
    const int system_error = sqlite3_system_errno(db);
    if (primary == SQLITE_FULL) return std::strerror(ENOSPC);
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && system_error != 0)
        return std::strerror(system_error);
    if (primary == SQLITE_READONLY) return "it cannot be written (read-only)";
    if (primary == SQLITE_BUSY) return "it is locked by another program (waited 5 seconds)";
    return sqlite3_errmsg(db);
}

}  // namespace orviks::sqlite
