// The inside of SqliteStore, shared by the files that implement it (the reads
// and positions, the open, the writes): the key fields, the remembered
// position, the prepared statements and the open connection. Only
// activity/sqlite_store*.cpp include this.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "activity/key_position.h"
#include "activity/sqlite_connection.h"
#include "activity/sqlite_handle.h"
#include "activity/sqlite_store.h"

namespace orviks {

namespace sqlite_store_detail {

using sqlite::Statement;
using sqlite::StatementUse;

struct KeyField {
    size_t offset;
    int length;
};
inline constexpr std::array<KeyField, 4> kKeyFields = {{
    {offsetof(ActivityRecord, record_key), sizeof ActivityRecord::record_key},
    {offsetof(ActivityRecord, activity_name), sizeof ActivityRecord::activity_name},
    {offsetof(ActivityRecord, assigned_to), sizeof ActivityRecord::assigned_to},
    {offsetof(ActivityRecord, location), sizeof ActivityRecord::location},
}};

inline FileStatus success() { return make_status("00"); }

// A stored record's bytes into the record: '30' when they are not 178 bytes
// (a damaged row), which no program wrote.
inline FileStatus copy_stored_record(std::string_view bytes, ActivityRecord& record) {
    if (bytes.size() != ActivityRecord::kSize) return make_status("30", "a stored record is not 178 bytes");
    std::memcpy(record.bytes(), bytes.data(), ActivityRecord::kSize);
    return success();
}

inline bool is_duplicate_key(int result) {
    return result == SQLITE_CONSTRAINT_PRIMARYKEY || result == SQLITE_CONSTRAINT_UNIQUE;
}

using key_position::kAfterDuplicates;
using key_position::kBeforeDuplicates;
using key_position::Place;
using key_position::key_bytes;
using key_position::Position;

struct KeyStatements {
    Statement first, last, after, before, from, up_to;
};

struct DistinctStatements {
    Statement after, before, last;
};

// What identifies the state of a file read without locks: any write, chmod
// or replacement changes one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

}  // namespace sqlite_store_detail

struct SqliteStore::State {
    using Position = sqlite_store_detail::Position;
    using Statement = sqlite_store_detail::Statement;

    std::string file_name;
    OpenMode mode = OpenMode::read_write;
    bool created = false;
    bool has_records_table = false;
    bool has_identifier_table = false;  // false in a file of layout version 1
    KeyNumber key = kPrimaryKey;
    Position position;
    // The write orders a rewrite gave the record in each key, for the position.
    std::array<int64_t, 4> pending_orders{};
    // Read without locks (a file this program cannot write): the file as it
    // was at the open, which every read checks it still is.
    bool unlocked = false;
    sqlite_store_detail::FileIdentity identity;

    // The connection comes first, so that it is closed after the statements
    // and the batch.
    sqlite::Database db;
    std::array<sqlite_store_detail::KeyStatements, 4> keys;
    std::array<sqlite_store_detail::DistinctStatements, 4> distinct;
    Statement read_by_key, all_records;
    Statement next_order, insert, rewrite, remove, keys_from, order_of_key, last_order, set_last_order;
    // An import's adds, in one transaction until commit_batch().
    std::unique_ptr<sqlite::WriteTransaction> batch;
    int64_t batch_start = 0;
    int64_t batch_count = 0;
    // The batch began on an empty table and dropped the alternate keys'
    // indexes, which its commit builds again.
    bool batch_builds_indexes = false;
    // Opened by open_unpublished: written without the log until the close.
    bool unpublished = false;

    FileStatus storage_failure(const std::string& what) const {
        return make_status("30", what + ": " + sqlite::failure_cause(db.get()));
    }
    // A read's status, or a failure when the file changed under a read
    // without locks.
    FileStatus after_read(FileStatus status) const;

    FileStatus check_layout(sqlite::Layout& layout);
    FileStatus prepare_read_statements();
    FileStatus prepare_write_statements();
    void close_connection();

    int build_key_indexes();
    void end_batch();

    FileStatus start(KeyNumber key, std::string_view value, bool greater);
    int64_t take_write_orders(int64_t count);
    int insert_record(const ActivityRecord& record, int64_t order);
    FileStatus check_unchanged(const ActivityRecord& as_read);
    FileStatus take_next_free_key(ActivityRecord& record);
    FileStatus rewrite_in_transaction(const ActivityRecord& record);
    FileStatus delete_in_transaction(const ActivityRecord& record);
};

}  // namespace orviks
