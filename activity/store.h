// The store of activity records: what the screens, the reports, the import
// and the export ask of the data file, whatever engine keeps it. It is an
// indexed file of 178-byte records with one unique primary key (record_key)
// and three alternate keys with duplicates (activity name, assignee,
// location), every key compared byte by byte. Operations return a
// two-character status whose first character decides: '0' success, '1' at
// an end, '2' invalid key, '3' and above any other failure (which the screens
// treat as fatal).
//
// Positioning rules every engine keeps:
//  1. After an open the key of reference is 0 and read next returns the
//     record with the lowest record_key.
//  2. Reading past either end leaves the position at that end: after a read
//     next that returned '1' a read previous returns the last record in the
//     current order, and the reverse.
//  3. After a rewrite the position stays at the rewritten record.
//  4. After a delete of the record last read, read next returns the record
//     that followed it.
//  5. After a read by primary key, reads continue from that record in
//     record_key order.
//  6. Records with equal alternate keys come in the order they were written.
// A position is remembered as a key value and a write order, never as an
// open cursor or transaction, so that nothing is held between calls; a store
// on a server reconnects at its next call after a lost connection and the
// position still stands. Every change is committed before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"

namespace orviks {

// The key of reference: 0 the primary key record_key, 1 activity_name,
// 2 assigned_to, 3 location.
enum KeyNumber : int {
    kPrimaryKey = 0,
    kActivityNameKey = 1,
    kAssignedToKey = 2,
    kLocationKey = 3,
};

// The bytes of key `key` in a record: record_key (8), or one of the three
// 10-character alternate keys.
std::string_view key_field(const ActivityRecord& record, KeyNumber key);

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

FileStatus make_status(const char* code, std::string detail = {});

// How a data file failure reads in a message for people: the data file's
// name (a connection URI without its password) and what went wrong
// ("PLANS.DAT: cannot be read: Input/output error").
std::string describe_failure(const std::string& name, const FileStatus& status);
// The same for the fatal report of the screen program, which also names the
// operation and the status, for a bug report ("PLANS.DAT: cannot be read:
// Input/output error (read next, status 30)").
std::string describe_fatal_failure(const std::string& name, const std::string& operation, const FileStatus& status);

// The record of an import's batch whose record_key was stored already.
struct BatchRefusal {
    size_t number = 0;        // its number in the batch, from 1
    ActivityRecord record{};  // the record itself
    size_t earlier = 0;       // the number of the record of this batch that has
                              // the key, or 0 when it was stored before the batch
};

enum class OpenMode {
    read_write,           // created (empty) when missing
    read_write_existing,  // for reading and writing, never created ('35' when missing;
                          // on a server, the layout comes with the first change instead)
    read_only,            // never created; records are never written
};

// Which way a walk over key values goes.
enum class Toward { later, earlier };

// A remembered position of a store (a key of reference and a point in its
// order), to come back to later without reading from the start.
struct StorePosition {
    KeyNumber key = kPrimaryKey;
    int place = 0;           // the engine's own: before the first, after the last, at a point
    std::string key_value;   // the key's bytes at the point
    int64_t order = 0;       // the write order at the point
    std::string record_key;  // the record at the point
};

class ActivityStore {
public:
    virtual ~ActivityStore() = default;

    // `name` is the data file name as given (for a server store, its
    // connection string); open again after a close to start afresh.
    virtual FileStatus open(const std::string& name, OpenMode mode) = 0;
    virtual FileStatus close() = 0;
    virtual bool is_open() const = 0;
    // The name as given to open.
    virtual const std::string& file_name() const = 0;
    // Whether the last open created the data file because it did not exist.
    virtual bool created_file() const = 0;

    // Sequential reads in the order of the key of reference.
    virtual FileStatus read_next(ActivityRecord& record) = 0;
    virtual FileStatus read_previous(ActivityRecord& record) = 0;
    // The record with that record_key; the key of reference becomes 0 and the
    // position that record. `record_key` may point into `record`.
    virtual FileStatus read_by_key(std::string_view record_key, ActivityRecord& record) = 0;
    // Makes `key` the key of reference and positions before the first record
    // whose key equals (start_equal) or is greater than (start_greater) the
    // value; '23' when there is none, and nothing changes then.
    virtual FileStatus start_equal(KeyNumber key, std::string_view value) = 0;
    virtual FileStatus start_greater(KeyNumber key, std::string_view value) = 0;
    // The position as it stands, and a return to one taken earlier on the
    // same store (also across a close and open).
    virtual StorePosition position() const = 0;
    virtual void restore_position(const StorePosition& position) = 0;

    // Up to `limit` distinct values of an alternate key, read from the key's
    // own index, nearest first: from the first value after `from` (with
    // later) or the last before it (with earlier); an empty `from` starts at
    // the first or the last value of all. The position is left as it was.
    virtual FileStatus distinct_values(KeyNumber key, std::string_view from, Toward toward, size_t limit,
                                       std::vector<std::string>& values) = 0;

    // Adds the record; '22' when its record_key exists already.
    virtual FileStatus write(const ActivityRecord& record) = 0;
    // Adds a new activity: when its record_key is taken, the next free key
    // after it in time-of-day order (00000000 follows 23595999) is taken
    // inside the same transaction and left in the record, so that an add
    // never fails on a key collision.
    virtual FileStatus write_new(ActivityRecord& record) = 0;
    // Replaces the stored record with the same record_key; '23' when none.
    virtual FileStatus rewrite(const ActivityRecord& record) = 0;
    // The same, only while the stored record is still byte for byte
    // `as_read`: '23' when it was deleted, '24' when it was changed since.
    virtual FileStatus rewrite(const ActivityRecord& record, const ActivityRecord& as_read) = 0;
    // Removes the record with the record_key of `record`; '23' when none.
    virtual FileStatus delete_record(const ActivityRecord& record) = 0;
    // The same, only while the stored record is still `as_read` ('23', '24').
    virtual FileStatus delete_record(const ActivityRecord& record, const ActivityRecord& as_read) = 0;

    // How many records the data file holds: for a progress figure, as a
    // later read may find the file changed since.
    virtual FileStatus count_records(size_t& count) = 0;

    // Every record in record_key order, read from one consistent snapshot,
    // handed to `visit` until it returns false (what a report or an export
    // reads before it writes anything). The position is left as it was.
    virtual FileStatus for_each_record(const std::function<bool(const ActivityRecord&)>& visit) = 0;

    // The identifier that names this schedule in calendar exports (kept in
    // the data file, so that a subscribed calendar recognises the same
    // activities export after export); empty when it has none yet.
    virtual FileStatus read_schedule_identifier(std::string& identifier) = 0;
    // Keeps `identifier` when none is kept yet (read-write opens only); the
    // identifier kept, this one or an earlier one, comes back in it.
    virtual FileStatus keep_schedule_identifier(std::string& identifier) = 0;

    // The adds of an import, in one transaction: begin_batch() takes the
    // write lock, add_to_batch() adds one record after another,
    // commit_batch() stores them all. A close before the commit stores none.
    // A store may send records on before it has learnt how the ones before
    // fared (a store on a server sends them in groups, sparing a round trip
    // per record), so a refusal names the record it is about: '22' from
    // add_to_batch(), settle_batch() or commit_batch() says that the record
    // `refused` describes has a record_key stored already, and no record
    // added before that one was refused.
    virtual FileStatus begin_batch() = 0;
    virtual FileStatus add_to_batch(const ActivityRecord& record, BatchRefusal& refused) = 0;
    // Waits until every record added so far is stored or refused: what a
    // caller asks before it gives up the batch for a reason of its own, so
    // that a refusal of an earlier record is told first.
    virtual FileStatus settle_batch(BatchRefusal& refused) = 0;
    virtual FileStatus commit_batch(BatchRefusal& refused) = 0;
    // Drops a batch under way: none of its records is stored.
    virtual void abandon_batch() = 0;
};

// Adds all the records in one batch, in their order: either all are stored or
// none. A record_key that exists already (stored, or earlier in `records`)
// gives '22' with `refused_index` set to its index.
FileStatus write_all(ActivityStore& store, const std::vector<ActivityRecord>& records, size_t& refused_index);

// A store for the data file name, not open: on PostgreSQL for a connection
// URI (a name that begins with postgresql:// or postgres://), otherwise on
// SQLite.
std::unique_ptr<ActivityStore> make_store(const std::string& name);

}  // namespace orviks
