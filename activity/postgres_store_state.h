// The inside of PostgresStore, shared by the files that implement it (the
// open and the reads, the changes): the statements, the remembered position,
// the connection, and the transaction of a change. Only
// activity/postgres_store*.cpp include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity/key_position.h"
#include "activity/postgres_connection.h"
#include "activity/postgres_handle.h"
#include "activity/postgres_store.h"

namespace orviks {

namespace postgres_store_detail {

using key_position::Place;
using key_position::key_bytes;
using key_position::Position;
using key_position::Seek;

inline FileStatus success() { return make_status("00"); }

// The sequential reads of one key of reference; each returns the record and
// its write order in that key (0 on the primary key, which is unique).
struct KeyStatements {
    pg::StatementSql first, last, after, before, from, up_to;

    const pg::StatementSql& of(Seek seek) const {
        switch (seek) {
            case Seek::first: return first;
            case Seek::last: return last;
            case Seek::after: return after;
            case Seek::before: return before;
            case Seek::from: return from;
            case Seek::up_to: break;
        }
        return up_to;
    }
};

// The walks over the distinct values of an alternate key, on its index.
struct DistinctStatements {
    pg::StatementSql after, before, last;
};

}  // namespace postgres_store_detail

struct PostgresStore::State {
    using Position = postgres_store_detail::Position;

    std::string name;        // the URI as given
    std::string shown_name;  // the URI without a password, for file_name()
    OpenMode mode = OpenMode::read_write;
    bool open = false;
    bool created = false;
    // The database holds the layout and the statements are prepared; false
    // only for an open of existing data for writing before its first change.
    bool has_layout = false;
    KeyNumber key = kPrimaryKey;
    Position position;
    // The write orders a rewrite gave the record in each key, for the position.
    std::array<int64_t, 4> pending_orders{};

    pg::Connection connection;

    // The transaction of one change (or of a whole batch): begun with the
    // layout made in it when the database has none yet; rolled back unless
    // committed, and the layout made in it, and its statements, go with it.
    class Change {
    public:
        explicit Change(State& state);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

        const FileStatus& begun() const { return begun_; }
        FileStatus commit();

    private:
        State& state_;
        std::optional<pg::Transaction> transaction_;
        FileStatus begun_;
        bool made_layout_ = false;
        bool committed_ = false;
    };
    // The start of every change: open for writing (else `refusal_code`),
    // connected again if the connection was lost, and `change` begun.
    FileStatus start_change(const char* refusal_code, std::optional<Change>& change);

    std::unique_ptr<Change> batch;
    int64_t batch_start = 0;
    int64_t batch_count = 0;           // the records of the batch sent and stored
    std::vector<ActivityRecord> batch_pending;  // added, waiting to be sent

    PGconn* db() const { return connection.get(); }
    bool writable() const { return open && mode != OpenMode::read_only; }

    // Connects, sets up the session, checks (and, for reading and writing,
    // creates) the layout and prepares the statements.
    FileStatus connect();
    // '00' when open, connected again if the connection was lost.
    FileStatus ready();
    // Connects again when the connection was lost; a batch under way is
    // lost with it.
    FileStatus reconnect_if_lost();
    FileStatus prepare_statements();
    FileStatus prepare_read_statements();
    FileStatus prepare_write_statements();

    // Runs a read; a connection found lost is made again and the read runs
    // once more. `status` is '00' or the failure.
    pg::Result run_read(const pg::StatementSql& statement, const pg::Parameters& parameters, FileStatus& status);

    FileStatus start(KeyNumber key, std::string_view value, bool greater);
    FileStatus take_write_orders(int64_t count, int64_t& last);
    // One insert in the caller's transaction: true when it was added, false
    // when its record_key is taken; `status` says whether it ran.
    bool insert_record(const ActivityRecord& record, int64_t order, FileStatus& status);
    FileStatus check_unchanged(const ActivityRecord& as_read);
    FileStatus take_next_free_key(ActivityRecord& record);
    FileStatus rewrite_in_transaction(const ActivityRecord& record, int64_t order);
    FileStatus delete_in_transaction(const ActivityRecord& record);
    FileStatus send_pending(BatchRefusal& refused);
};

}  // namespace orviks
