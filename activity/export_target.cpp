// Resolving an export target the way the kernel would with its link
// protection on: part by part, with O_PATH descriptors, so that no part can
// be swapped between the check of a link and its use.
#include "activity/export_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>

#include <deque>

namespace orviks {

namespace {

// Every link followed can splice further parts into the walk, so this bound is what ends a loop of
// links: the 41st link gives ELOOP.
constexpr int kMostLinks = 40;

// Empty parts are dropped, so "/a//b/" gives "a" and "b"; whether the path was absolute is left
// for the caller to look at. "." and ".." stay as ordinary parts and are resolved by openat.
std::deque<std::string> parts_of(const std::string& path) {
    std::deque<std::string> parts;
    size_t begin = 0;
    while (begin <= path.size()) {
        const size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) parts.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// O_PATH gives a handle on the object without opening it for input or output, so a pipe or device
// is not disturbed by being looked at.
FileDescriptor open_path(int directory, const char* name, int flags) {
    return FileDescriptor(::openat(directory, name, O_PATH | O_CLOEXEC | flags));
}

// The kernel's rule (fs.protected_symlinks): in a sticky directory that
// everyone may write, a link is followed only by its owner or when it
// belongs to the directory's owner.
bool may_follow(const struct stat& directory, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    // Both bits must be set for the owner check to matter: a directory of mode 1777 goes on to it,
    // while 0777 or 1755 lets the link be followed.
    if ((directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return directory.st_uid == link.st_uid;
}

bool on_proc(int directory) {
    struct statfs info;
    return ::fstatfs(directory, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The empty name makes readlinkat read the very link the descriptor holds, so the text belongs to
// the link that was checked. A text that fills the buffer may have been cut short and counts as a
// failure.
std::string read_link(int link) {
    std::string text(4096, '\0');
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length <= 0 || static_cast<size_t>(length) >= text.size()) return {};
    text.resize(static_cast<size_t>(length));
    return text;
}

// Fills in what is there, with the directory that holds it.
bool take_object(ExportTarget& target, FileDescriptor directory, const std::string& name,
                 FileDescriptor object, std::string& problem) {
    if (::fstat(object.get(), &target.info) != 0) {
        problem = system_error_text(errno);
        return false;
    }
    if (S_ISDIR(target.info.st_mode)) {
        problem = "is a directory";
        return false;
    }
    target.kind = S_ISREG(target.info.st_mode) ? ExportTarget::Kind::regular_file : ExportTarget::Kind::other;
    // The path is taken while this descriptor is still held here; the moves below hand both
    // descriptors to the target.
    target.path = path_of_descriptor(object.get());
    target.directory = std::move(directory);
    target.name = name;
    target.object = std::move(object);
    return true;
}

}  // namespace

std::string path_of_descriptor(int fd) {
    std::string path(4096, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

bool resolve_export_target(const std::string& record_file, ExportTarget& target, std::string& problem) {
    FileDescriptor directory = open_path(AT_FDCWD, record_file.rfind('/', 0) == 0 ? "/" : ".", O_DIRECTORY);
    std::deque<std::string> pending = parts_of(record_file);
    int links = 0;
    bool through_link = false;  // the last part comes from a link
    while (directory.valid() && !pending.empty()) {
        const std::string part = pending.front();
        pending.pop_front();
        const bool last = pending.empty();
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the checks below see
        // the link and not what it points to.
        FileDescriptor next = open_path(directory.get(), part.c_str(), O_NOFOLLOW);
        if (!next.valid()) {
            // Only a missing last part is a new file; a missing directory before it is an error,
            // and so is a last name that came out of a link.
            if (errno == ENOENT && last && !through_link) {
                target.kind = ExportTarget::Kind::new_file;
                // The path must be built before the directory is moved into the target.
                target.path = path_of_descriptor(directory.get()) + "/" + part;
                target.directory = std::move(directory);
                target.name = part;
                return true;
            }
            problem = errno == ENOENT && through_link ? "is a symbolic link to a file that does not exist"
                                                      : system_error_text(errno);
            return false;
        }
        struct stat info;
        if (::fstat(next.get(), &info) != 0) break;
        if (!S_ISLNK(info.st_mode)) {
            if (last) return take_object(target, std::move(directory), part, std::move(next), problem);
            if (!S_ISDIR(info.st_mode)) {
                problem = system_error_text(ENOTDIR);
                return false;
            }
            directory = std::move(next);
            continue;
        }
        struct stat holder;
        // The mode and owner of the directory holding the link are needed for may_follow.
        if (++links > kMostLinks || ::fstat(directory.get(), &holder) != 0) {
            problem = system_error_text(ELOOP);
            return false;
        }
        if (!may_follow(holder, info)) {
            problem = "is a symbolic link of another user in a shared directory, which is not followed";
            return false;
        }
        if (on_proc(directory.get())) {
            // A link of /proc stands for an open file, not for a name.
            FileDescriptor object = open_path(directory.get(), part.c_str(), 0);
            if (!object.valid()) {
                problem = system_error_text(errno);
                return false;
            }
            if (last) {
                const std::string path = path_of_descriptor(object.get());
                FileDescriptor holding = open_path(AT_FDCWD, directory_of(path).c_str(), O_DIRECTORY);
                return take_object(target, std::move(holding), base_name_of(path), std::move(object), problem);
            }
            // A /proc link in the middle, such as the fd number in /proc/self/fd/3/x, becomes the
            // directory the next part is looked up in.
            directory = std::move(object);
            continue;
        }
        const std::string text = read_link(next.get());
        if (text.empty()) break;
        // Set only for the last part: a link to a directory earlier in the name still allows a new
        // file behind it.
        if (last) through_link = true;
        std::deque<std::string> spliced = parts_of(text);
        // The text of the link takes the place of its part: with "l" pointing to "x/y", a pending
        // "c" becomes "x", "y", "c". A relative text goes on from the directory that holds the
        // link, which is still the current one.
        pending.insert(pending.begin(), spliced.begin(), spliced.end());
        if (text[0] == '/') directory = open_path(AT_FDCWD, "/", O_DIRECTORY);
    }
    // A name without parts, such as "/", never enters the loop and is reported here as a
    // directory.
    if (problem.empty())
        problem = pending.empty() && directory.valid() ? "is a directory"
                                                       : system_error_text(errno);
    return false;
}

}  // namespace orviks
