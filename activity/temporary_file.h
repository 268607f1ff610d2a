// Temporary files beside a file that is being replaced or created, named
// ".<name>.orviks-<kind>-XXXXXX". Each is locked (flock) for as long as it is
// in use, so that one left behind by a killed program is known by its free
// lock and removed when the next temporary is made beside the same name.
#pragma once

#include <string>

#include "activity/posix_file.h"

namespace orviks {

class LockedTemporary {
public:
    // `kind` tells the uses apart ("export", "new"); a temporary of a new
    // data file also has the companion files SQLite may keep beside it.
    LockedTemporary(const char* kind, bool has_companions);
    ~LockedTemporary();  // removes the temporary (unless renamed away), then unlocks it
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    // Makes a new empty temporary (mode 0600) for `name` in the open
    // directory `directory`, after removing stale ones of the same kind;
    // false with `error` (an errno) set when none can be made.
    bool create(int directory, const std::string& name, int& error);

    int fd() const { return file_.get(); }
    const std::string& name() const { return name_; }
    // The temporary was renamed over its target: nothing is left to remove.
    void renamed_away() { removed_ = true; }

private:
    std::string prefix_for(const std::string& name) const;
    void remove_stale(const std::string& name) const;
    void remove_named(const std::string& name) const;

    const char* kind_;
    bool has_companions_;
    int directory_ = -1;
    std::string name_;
    FileDescriptor file_;
    bool removed_ = false;
};

}  // namespace orviks
