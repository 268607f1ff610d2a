// Connections to a data file and its layout: every connection is opened
// through a URI built from the name as given and with SQLite's defensive
// settings (defensive mode, trusted_schema off, no triggers, no views); the
// layout is built in a new data file and compared, object by object, with
// that of an existing one; and a failure is told in plain words. Only
// activity/ includes this.
#pragma once

#include <functional>
#include <string>

#include "activity/sqlite_handle.h"

namespace orviks::sqlite {

enum class Access {
    read_write,
    read_only,
    // Read without locks and without creating any file beside it, for a
    // data file this program cannot write and that has no write-ahead log.
    read_only_unlocked,
};

// Opens `file_name` as named (no part of it is read as a URI or an option)
// with the defensive settings, extended result codes and a busy timeout of
// a few seconds. On a failure the result code, with `db` still set when
// SQLite gave a connection that says why.
int open_connection(const std::string& file_name, Access access, Database& db);

// The URI of a file name exactly as given: "file:" and the name, every byte
// outside a plain set written as %XX.
std::string uri_of(const std::string& file_name);

// The version of the table layout, kept in the database's user_version:
// 1 the activities alone, 2 with the schedule identifier.
inline constexpr int kLayoutVersion = 2;

// The tables and indexes of a new data file and its marks (application_id,
// layout version), created in one transaction.
int set_up_layout(sqlite3* db);

// Adds what version 2 added to a data file of version 1, in one
// transaction; a file that is no longer of version 1 by then is left as it
// is.
int upgrade_layout(sqlite3* db);

// The indexes of the alternate keys, dropped and built again inside a
// transaction that loads many records into an empty table: built once over
// all the rows, they are sorted once instead of taking every insert in
// random order.
int drop_key_indexes(sqlite3* db);
// `after_each` (when given) is called once each index is built.
int create_key_indexes(sqlite3* db, const std::function<void()>& after_each = nullptr);

enum class Layout { ours, ours_version_1, empty, foreign };

// Whether the schema of the open database is exactly that of a data file of
// this layout or of version 1, empty (a new file), or anything else; for
// anything else `detail` names the first object that differs. `result` is
// SQLITE_OK unless reading failed.
Layout check_layout(sqlite3* db, std::string& detail, int& result);

// What the last failure on the connection was, in plain words: the system's
// words for an I/O error, "No space left on device" for a full disk,
// SQLite's own otherwise.
std::string failure_cause(sqlite3* db);

}  // namespace orviks::sqlite
