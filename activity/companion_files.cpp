// Whether a name reaches the data file or its companions: by device and inode
// where the file exists, by the resolved name where it does not (yet).
#include "activity/companion_files.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "activity/posix_file.h"
#include "activity/store_name.h"

namespace orviks {

namespace {

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The absolute name the path stands for, its symbolic links followed (also a
// dangling one, to the name it points at); empty when it cannot be told.
std::string resolved_name(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        const std::string whole = real_path(path);
        if (!whole.empty()) return whole;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            char link[PATH_MAX];
            const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
            if (length <= 0) return {};
            const std::string target(link, static_cast<size_t>(length));
            path = target[0] == '/' ? target : directory_of(path) + "/" + target;
            continue;
        }
        const std::string directory = real_path(directory_of(path));
        if (directory.empty()) return {};
        return (directory == "/" ? "" : directory) + "/" + base_name_of(path);
    }
    return {};
}

}  // namespace

bool reaches_data_file(const std::string& path, const std::string& data_file) {
    // A schedule on a server has no file here.
    if (names_server(data_file)) return false;
    // The companions SQLite makes are named after the data file's full name,
    // its links followed; the name as given is kept too.
    std::vector<std::string> guarded = {data_file};
    const std::string resolved_data_file = resolved_name(data_file);
    if (!resolved_data_file.empty()) guarded.push_back(resolved_data_file);
    const size_t named = guarded.size();
    for (size_t i = 0; i < named; ++i)
        for (const char* suffix : kCompanionSuffixes) guarded.push_back(guarded[i] + suffix);

    struct stat target;
    const bool target_exists = ::stat(path.c_str(), &target) == 0;
    const std::string resolved_target = resolved_name(path);
    for (const std::string& name : guarded) {
        struct stat info;
        if (target_exists && ::stat(name.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino)
            return true;
        if (!resolved_target.empty() && resolved_name(name) == resolved_target) return true;
    }
    return false;
}

}  // namespace orviks
