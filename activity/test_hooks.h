// Moments at which a test can step into the storage layer, to play another
// program or a crash just then. Each is empty in the programs and is called,
// when set, at the moment its name says.
#pragma once

#include <functional>

namespace orviks::test_hooks {

// A new data file is complete under its temporary name and is about to be
// linked into place (by an import into a missing data file, or by an open
// that creates one).
inline std::function<void()> before_new_data_file_is_linked;

// An export has written and synced its temporary copy and is about to
// rename it over the target.
inline std::function<void()> before_export_is_renamed;

// A snapshot read of every record from a server (for_each_record) has
// fetched a chunk of records and is about to hand them on.
inline std::function<void()> after_snapshot_chunk_is_fetched;

}  // namespace orviks::test_hooks
