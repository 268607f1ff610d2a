// Owners of the SQLite handles used by the data file: the database
// connection, prepared statements (reset after every use, so that none stays
// active between calls), and a write transaction that rolls back unless it is
// committed. Only activity/ includes this.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orviks::sqlite {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A prepared statement kept for the life of the connection.
class Statement {
public:
    Statement() = default;
    // Prepares constant SQL text; on failure the statement is empty and the
    // connection's error message says why.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) == SQLITE_OK)
            handle_.reset(raw);
    }
    explicit operator bool() const { return handle_ != nullptr; }
    sqlite3_stmt* get() const { return handle_.get(); }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> handle_;
};

// One use of a prepared statement: binds, steps, reads columns, and resets
// the statement (ending its read or write) when it goes out of scope.
class StatementUse {
public:
    explicit StatementUse(const Statement& statement) : statement_(statement.get()) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    // A blob of the given bytes; a zero length gives a blob of zero bytes.
    StatementUse& bind_blob(int index, const void* bytes, int length) {
        static const char kNoBytes = 0;
        sqlite3_bind_blob(statement_, index, length > 0 ? bytes : &kNoBytes, length,
                          SQLITE_TRANSIENT);
        return *this;
    }
    // The same without a copy: the bytes must stay as they are until this
    // use ends.
    StatementUse& bind_blob_in_place(int index, const void* bytes, int length) {
        static const char kNoBytes = 0;
        sqlite3_bind_blob(statement_, index, length > 0 ? bytes : &kNoBytes, length, SQLITE_STATIC);
        return *this;
    }
    StatementUse& bind_text(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    StatementUse& bind_int64(int index, int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(statement_); }

    std::string_view column_blob(int column) const {
        const void* bytes = sqlite3_column_blob(statement_, column);
        const int length = sqlite3_column_bytes(statement_, column);
        if (bytes == nullptr) return {};
        return {static_cast<const char*>(bytes), static_cast<size_t>(length)};
    }
    std::string column_text(int column) const {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    int64_t column_int64(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_;
};

// BEGIN IMMEDIATE on construction (waiting out the busy timeout for another
// writer); ROLLBACK on destruction unless commit() succeeded.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : db_(db) {
        result_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        open_ = result_ == SQLITE_OK;
    }
    ~WriteTransaction() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool begun() const { return open_; }
    int begin_result() const { return result_; }
    int commit() {
        const int result = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) open_ = false;
        return result;
    }

private:
    sqlite3* db_;
    int result_;
    bool open_;
};

}  // namespace orviks::sqlite
