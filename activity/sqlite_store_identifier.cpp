// The schedule identifier of a data file: one row of its own table, written
// once (by the first calendar export that finds none) and read by every
// export after it. A file of layout version 1 has no such table until its
// first read-write open upgrades it; read only, it simply has no identifier.
#include "activity/sqlite_store.h"
#include "activity/sqlite_store_state.h"

namespace orviks {

using namespace sqlite_store_detail;

namespace {

constexpr const char* kReadIdentifierSql = "SELECT identifier FROM schedule_identifier WHERE id = 1";
constexpr const char* kKeepIdentifierSql =
    "INSERT INTO schedule_identifier (id, identifier) VALUES (1, ?1) ON CONFLICT (id) DO NOTHING";

// The identifier stored, or empty when there is none; SQLITE_OK or the
// failure in `result`.
std::string stored_identifier(sqlite3* db, int& result) {
    const Statement statement(db, kReadIdentifierSql);
    if (!statement) {
        result = sqlite3_extended_errcode(db);
        return {};
    }
    StatementUse use(statement);
    const int stepped = use.step();
    result = stepped == SQLITE_ROW || stepped == SQLITE_DONE ? SQLITE_OK : stepped;
    return stepped == SQLITE_ROW ? use.column_text(0) : std::string();
}

}  // namespace

FileStatus SqliteStore::read_schedule_identifier(std::string& identifier) {
    State& s = *state_;
    identifier.clear();
    if (!s.db) return make_status("47", "the data file is not open");
    if (!s.has_identifier_table) return success();
    int result = SQLITE_OK;
    identifier = stored_identifier(s.db.get(), result);
    if (result != SQLITE_OK) return s.after_read(s.storage_failure("cannot be read"));
    return s.after_read(success());
}

FileStatus SqliteStore::keep_schedule_identifier(std::string& identifier) {
    State& s = *state_;
    if (!s.db || s.mode == OpenMode::read_only)
        return make_status("48", "the data file is not open for writing");
    if (identifier.empty()) return make_status("48", "an empty schedule identifier cannot be kept");
    sqlite3* db = s.db.get();
    sqlite::WriteTransaction transaction(db);
    if (!transaction.begun()) return s.storage_failure("cannot be written");
    {
        const Statement keep(db, kKeepIdentifierSql);
        if (!keep) return s.storage_failure("cannot be written");
        StatementUse use(keep);
        use.bind_text(1, identifier);
        if (use.step() != SQLITE_DONE) return s.storage_failure("cannot be written");
    }
    // Another program may have kept one first: that one stands.
    int result = SQLITE_OK;
    std::string kept = stored_identifier(db, result);
    if (result != SQLITE_OK || kept.empty()) return s.storage_failure("cannot be read");
    if (transaction.commit() != SQLITE_OK) return s.storage_failure("cannot be written");
    identifier = std::move(kept);
    return success();
}

}  // namespace orviks
