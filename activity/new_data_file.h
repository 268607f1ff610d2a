// A new data file, built under a temporary name beside the name it is for
// and linked into place only while that name is still free. Nothing another
// program wrote at the name is ever replaced, and a refused import or a
// failed set-up has nothing of anyone else's to remove: the temporary goes,
// whatever happens.
#pragma once

#include <string>

#include "activity/posix_file.h"
#include "activity/sqlite_store.h"
#include "activity/temporary_file.h"

namespace orviks {

class NewDataFile {
public:
    explicit NewDataFile(std::string target);
    ~NewDataFile() = default;  // the temporary removes itself
    NewDataFile(const NewDataFile&) = delete;
    NewDataFile& operator=(const NewDataFile&) = delete;

    // Creates the temporary with the layout of an empty data file, closed
    // again, with the mode a new file gets.
    FileStatus create();
    // The temporary's name, for filling it before it is linked.
    const std::string& temporary_path() const { return temporary_path_; }

    enum class Placed { linked, name_taken, failed };
    // Links the temporary, closed and without a log beside it, into place
    // when the name is still free (name_taken when another program made a
    // file there meanwhile). On a failure, `detail` says why.
    Placed link_into_place(std::string& detail);

private:
    std::string target_;
    FileDescriptor directory_;
    LockedTemporary temporary_{"new", true};
    std::string temporary_path_;
};

}  // namespace orviks
