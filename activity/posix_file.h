// Small helpers for files at the system level, shared by the storage layer:
// the directory and last part of a name and the mode a new file gets under
// the umask (the owner of a descriptor and whole writes are in base/).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/file_descriptor.h"
#include "base/system_error.h"

namespace orviks {

// The directory part of a path ("." for a bare name, "/" for one in the root).
inline std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The last part of a path, the name inside its directory.
inline std::string base_name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: 0666 less the umask.
inline mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace orviks
