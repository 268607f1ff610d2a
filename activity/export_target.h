// Where an export writes. The record file name is resolved one part at a
// time on open directories, and a symbolic link is followed only where the
// kernel's protection of shared directories would follow it (in a sticky
// directory that everyone may write, only a link of this user or of the
// directory's owner), whatever the system's own setting; the links of /proc
// (/dev/stdout, /proc/self/fd/N) are left to the kernel.
#pragma once

#include <sys/stat.h>

#include <string>

#include "activity/posix_file.h"

namespace orviks {

struct ExportTarget {
    enum class Kind {
        new_file,      // nothing there yet: a new file is made beside it
        regular_file,  // replaced by a complete new file
        other,         // a pipe, a device: written straight into
    };
    Kind kind = Kind::new_file;
    FileDescriptor directory;  // the directory that holds it (new and regular files)
    std::string name;          // its name in that directory
    FileDescriptor object;     // what is there (an O_PATH descriptor), unless new
    struct stat info {};       // of what is there
    std::string path;          // its full name, as the kernel tells it
};

// False with `problem` saying what stands in the way: a link to nothing, a
// link not followed, a missing directory, a directory as the target.
bool resolve_export_target(const std::string& record_file, ExportTarget& target, std::string& problem);

// The full name of an open descriptor, as /proc/self/fd tells it; empty when
// it cannot be told.
std::string path_of_descriptor(int fd);

}  // namespace orviks
