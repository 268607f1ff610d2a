// The store on SQLite: the data file is one SQLite database at the data file
// name, marked with its own application_id, its schema exactly the one of
// this file's layout; a file that is not an ORVIKS data file is refused and
// never written. The operations, statuses and positioning rules are those of
// ActivityStore (activity/store.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "activity/store.h"

namespace orviks {

// The application_id that marks an SQLite database as an ORVIKS data file
// ("ORVK"); a file without it is refused and never written.
inline constexpr uint32_t kDataFileApplicationId = 0x4F52564B;

class SqliteStore final : public ActivityStore {
public:
    SqliteStore();
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    FileStatus open(const std::string& file_name, OpenMode mode) override;
    FileStatus close() override;
    bool is_open() const override;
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

    FileStatus count_records(size_t& count) override;
    FileStatus for_each_record(const std::function<bool(const ActivityRecord&)>& visit) override;

    FileStatus read_schedule_identifier(std::string& identifier) override;
    FileStatus keep_schedule_identifier(std::string& identifier) override;

    FileStatus begin_batch() override;
    FileStatus add_to_batch(const ActivityRecord& record, BatchRefusal& refused) override;
    FileStatus settle_batch(BatchRefusal& refused) override;
    FileStatus commit_batch(BatchRefusal& refused) override;
    void abandon_batch() override;

    // Opens, for reading and writing, a data file that no other program can
    // see yet: the new file an import fills before it is linked into place.
    // Its batch writes straight into the file, without the write-ahead log
    // (pages written once, not once into the log and again into the file):
    // an import that fails discards the whole file, and the commit still
    // reaches the disk before it returns. The close puts the log back on, so
    // that the file is linked as every data file is.
    FileStatus open_unpublished(const std::string& file_name);

    // Adds every record of `new_file`, a data file that holds nothing but
    // the records of one import (their write orders 1, 2, ... in the order
    // they were added), in one transaction, after the records stored here
    // and in the same order. '22' when a record_key of it is stored here
    // already: `refused` is then the first such record in that order and
    // `refused_number` its number in it. `added` counts the records added.
    FileStatus add_all_of(const std::string& new_file, size_t& added, ActivityRecord& refused,
                          size_t& refused_number);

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
