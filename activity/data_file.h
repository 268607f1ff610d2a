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
    // The invalid-key statuses of a conditional rewrite or delete: no stored
    // record with the key (deleted elsewhere), or a stored record that is no
    // longer the one that was read (changed elsewhere).
    bool no_such_record() const { return code[0] == '2' && code[1] == '3'; }
    bool changed_elsewhere() const { return code[0] == '2' && code[1] == '4'; }
    // An open of a file that does not exist, where it is not created.
    bool no_such_file() const { return code[0] == '3' && code[1] == '5'; }
};

// The application_id that marks an SQLite database as an ORVIKS data file
// ("ORVK"); a file without it is refused and never written.
inline constexpr uint32_t kDataFileApplicationId = 0x4F52564B;

enum class OpenMode {
    read_write,           // created (empty) when missing
    read_write_existing,  // for reading and writing, never created ('35' when missing)
    read_only,            // never created; records are never written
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
    // Adds the record; '22' when its record_key exists already.
    FileStatus write(const ActivityRecord& record);
    // Adds a new activity: when its record_key is taken, the next free key
    // after it in time-of-day order (00000000 follows 23595999) is taken
    // inside the same transaction and left in the record, so that an add
    // never fails on a key collision.
    FileStatus write_new(ActivityRecord& record);
    // Replaces the stored record with the same record_key; '23' when none.
    FileStatus rewrite(const ActivityRecord& record);
    // The same, only while the stored record is still byte for byte
    // `as_read`: '23' when it was deleted, '24' when it was changed since.
    FileStatus rewrite(const ActivityRecord& record, const ActivityRecord& as_read);
    // Removes the record with the record_key of `record`; '23' when none.
    FileStatus delete_record(const ActivityRecord& record);
    // The same, only while the stored record is still `as_read` ('23', '24').
    FileStatus delete_record(const ActivityRecord& record, const ActivityRecord& as_read);

    // Every record in record_key order, read from one consistent snapshot of
    // the file, handed to `visit` until it returns false. The position and
    // the key of reference are left as they were.
    FileStatus for_each_record(const std::function<bool(const ActivityRecord&)>& visit);
    // Adds all the records in one transaction, in their order: either all
    // are stored or none. A record_key that exists already (stored, or
    // earlier in `records`) gives '2' with `refused_index` set to its index.
    FileStatus write_all(const std::vector<ActivityRecord>& records, size_t& refused_index);

    // The adds of an import, streamed in one transaction: begin_batch()
    // takes the write lock, add_to_batch() adds one record after another,
    // commit_batch() stores them all. A close (or the end of the DataFile)
    // before the commit stores none of them.
    FileStatus begin_batch();
    // '22' when the record_key is stored already: `earlier` is then the
    // number (from 1) of the record of this batch that has it, or 0 when it
    // was stored before the batch began.
    FileStatus add_to_batch(const ActivityRecord& record, size_t& earlier);
    FileStatus commit_batch();

    // Adds every record of `new_file`, a data file that holds nothing but
    // the records of one import (their write orders 1, 2, ... in the order
    // they were added), in one transaction, after the records stored here
    // and in the same order. '22' when a record_key of it is stored here
    // already: `refused` is then the first such record in that order and
    // `refused_number` its number in it. `added` counts the records added.
    FileStatus add_all_of(const std::string& new_file, size_t& added, ActivityRecord& refused,
                          size_t& refused_number);

    // Whether the last open created the file because it did not exist.
    bool created_file() const;

private:
    FileStatus rewrite_checked(const ActivityRecord& record, const ActivityRecord* as_read);
    FileStatus delete_checked(const ActivityRecord& record, const ActivityRecord* as_read);

    struct State;
    std::unique_ptr<State> state_;
};

// Removes a data file and the companion files SQLite keeps beside it (its
// write-ahead log, shared-memory index and journal): only for a file that
// no other program can have written to (a scratch file of a benchmark).
void remove_data_file(const std::string& file_name);

}  // namespace orviks
