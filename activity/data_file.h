// The indexed data file of activity records, a small layer over an SQLite
// database. It gives the operations the programs use (open, close, read next
// and previous in the order of a key of reference, read by primary key, start
// equal and greater, write, rewrite, delete) with two-character statuses whose
// first character decides: '0' success, '1' at an end, '2' invalid key, '3'
// and above any other failure (which the caller treats as fatal).
//
// A position is remembered as the key (and write order) of the record it
// stands at, never as an open statement, so no lock is held between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activity/activity_record.h"

namespace orviks {

// The key of reference: 0 the primary key record_key, 1 activity_name,
// 2 assigned_to, 3 location. Every key compares byte by byte.
enum KeyNumber : int {
    kPrimaryKey = 0,
    kActivityNameKey = 1,
    kAssignedToKey = 2,
    kLocationKey = 3,
};

struct FileStatus {
    char code[2] = {'0', '0'};
    std::string detail;  // for failures: what went wrong, for the error report

    char first() const { return code[0]; }
    bool ok() const { return code[0] == '0'; }
    bool at_end() const { return code[0] == '1'; }
    bool invalid_key() const { return code[0] == '2'; }
    bool failed() const { return code[0] >= '3'; }
};

// The application_id that marks an SQLite database as an ORVIKS data file
// ("ORVK"); a file without it is refused and never written.
inline constexpr uint32_t kDataFileApplicationId = 0x4F52564B;

enum class OpenMode {
    read_write,  // created (empty) when missing
    read_only,   // never created; records are never written
};

class DataFile {
public:
    DataFile();
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    FileStatus open(const std::string& file_name, OpenMode mode);
    FileStatus close();
    bool is_open() const;
    const std::string& file_name() const;

    FileStatus read_next(ActivityRecord& record);
    FileStatus read_previous(ActivityRecord& record);
    // By the record_key in the record; the key of reference becomes 0.
    FileStatus read_by_key(ActivityRecord& record);
    // By the field of key `key` in the record; the record is not read.
    FileStatus start_equal(KeyNumber key, const ActivityRecord& record);
    FileStatus start_greater(KeyNumber key, const ActivityRecord& record);
    FileStatus write(const ActivityRecord& record);
    FileStatus rewrite(const ActivityRecord& record);
    FileStatus delete_record(const ActivityRecord& record);

    // Every record in record_key order, read from one consistent snapshot of
    // the file, handed to `visit` until it returns false. The position and
    // the key of reference are left as they were.
    FileStatus for_each_record(const std::function<bool(const ActivityRecord&)>& visit);
    // Adds all the records in one transaction, in their order: either all
    // are stored or none. A record_key that exists already (stored, or
    // earlier in `records`) gives '2' with `refused_index` set to its index.
    FileStatus write_all(const std::vector<ActivityRecord>& records, size_t& refused_index);
    // Whether the last open created the file because it did not exist.
    bool created_file() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Removes a data file and the companion files SQLite keeps beside it (its
// write-ahead log, shared-memory index and journal): for a file that was
// created for a change that was then refused.
void remove_data_file(const std::string& file_name);

}  // namespace orviks
