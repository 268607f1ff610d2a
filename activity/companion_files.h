// The files SQLite keeps beside a data file (its write-ahead log, the log's
// shared-memory index and the rollback journal), and whether a name given for
// something else reaches the data file or one of them. An export target or a
// printer file that did would overwrite or append to the live database.
#pragma once

#include <string>

namespace orviks {

// The suffixes SQLite appends to the data file's name for its companions.
inline constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Whether `path` names the data file `data_file` or one of its companion
// files, whatever spelling reaches it: the same device and inode as one that
// exists, or, for one that does not exist yet, the same resolved name
// (symbolic links followed, "./" and ".." taken away).
bool reaches_data_file(const std::string& path, const std::string& data_file);

}  // namespace orviks
