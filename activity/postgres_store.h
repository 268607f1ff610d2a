// The store on PostgreSQL: a schedule kept by a server, for a team whose
// people sit at several machines. The data file name is a connection URI
// (postgresql://planner@office-server/orviks); the records live in the schema
// orviks of that database, every key and every record as raw bytes (bytea),
// so that keys order byte by byte and code page letters survive whatever the
// database's encoding and collation. The operations, statuses and positioning
// rules are those of ActivityStore (activity/store.h):
//  - no transaction is held between calls; every change is committed before
//    it returns, and the conflict checks of a conditional rewrite or delete
//    run in the change's own transaction on the stored row, locked;
//  - for_each_record reads from one snapshot (repeatable read), in chunks;
//  - an import's batch is one transaction, its records sent in groups;
//  - the layout is created by an open for reading and writing when the
//    database has none; an open of existing data for reading and writing
//    (an import) creates it only in the transaction of its first change, so
//    a refused import leaves nothing; a read-only open never creates
//    anything and finds no schedule in a database without one ('35');
//  - a connection lost between or during calls is made again by the next
//    call: a change under way then fails ('30'), a read runs once more on
//    the new connection, and the position still stands, being key-based.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "activity/store.h"

namespace orviks {

class PostgresStore final : public ActivityStore {
public:
    PostgresStore();
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    FileStatus open(const std::string& uri, OpenMode mode) override;
    FileStatus close() override;
    bool is_open() const override;
    // The URI as given, without a password (which the open refuses).
    const std::string& file_name() const override;
    bool created_file() const override;

    FileStatus read_next(ActivityRecord& record) override;
    FileStatus read_previous(ActivityRecord& record) override;
    FileStatus read_by_key(std::string_view record_key, ActivityRecord& record) override;
    FileStatus start_equal(KeyNumber key, std::string_view value) override;
    FileStatus start_greater(KeyNumber key, std::string_view value) override;
    StorePosition position() const override;
    void restore_position(const StorePosition& position) override;
    FileStatus distinct_values(KeyNumber key, std::string_view from, Toward toward, size_t limit,
                               std::vector<std::string>& values) override;

    FileStatus write(const ActivityRecord& record) override;
    FileStatus write_new(ActivityRecord& record) override;
    FileStatus rewrite(const ActivityRecord& record) override;
    FileStatus rewrite(const ActivityRecord& record, const ActivityRecord& as_read) override;
    FileStatus delete_record(const ActivityRecord& record) override;
    FileStatus delete_record(const ActivityRecord& record, const ActivityRecord& as_read) override;

    FileStatus for_each_record(const std::function<bool(const ActivityRecord&)>& visit) override;
    FileStatus count_records(size_t& count) override;

    FileStatus begin_batch() override;
    FileStatus add_to_batch(const ActivityRecord& record, BatchRefusal& refused) override;
    FileStatus settle_batch(BatchRefusal& refused) override;
    FileStatus commit_batch(BatchRefusal& refused) override;
    void abandon_batch() override;

    FileStatus read_schedule_identifier(std::string& identifier) override;
    FileStatus keep_schedule_identifier(std::string& identifier) override;

private:
    FileStatus rewrite_checked(const ActivityRecord& record, const ActivityRecord* as_read);
    FileStatus delete_checked(const ActivityRecord& record, const ActivityRecord* as_read);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orviks
