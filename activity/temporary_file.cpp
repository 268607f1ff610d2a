// Locked temporaries: created with a random name, locked at once, removed
// when done; stale ones (their lock free) removed before a new one is made.
#include "activity/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>

#include "activity/companion_files.h"

namespace orviks {

namespace {

constexpr size_t kRandomLength = 6;

std::string random_suffix() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(::getpid()) * 7919u + ++counter;
        for (size_t i = 0; i < kRandomLength; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string suffix;
    for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

bool is_random_suffix(const std::string& text) {
    if (text.size() != kRandomLength) return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

LockedTemporary::LockedTemporary(const char* kind, bool has_companions)
    : kind_(kind), has_companions_(has_companions) {}

LockedTemporary::~LockedTemporary() {
    if (file_.valid() && !removed_) remove_named(name_);
    file_.reset();  // the lock goes with the last descriptor
}

std::string LockedTemporary::prefix_for(const std::string& name) const {
    return "." + name + ".orviks-" + kind_ + "-";
}

void LockedTemporary::remove_named(const std::string& name) const {
    if (has_companions_)
        for (const char* suffix : kCompanionSuffixes) ::unlinkat(directory_, (name + suffix).c_str(), 0);
    ::unlinkat(directory_, name.c_str(), 0);
}

// A temporary of ours whose lock can be taken belongs to no running program.
void LockedTemporary::remove_stale(const std::string& name) const {
    const std::string prefix = prefix_for(name);
    FileDescriptor listing(::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) return;
    DIR* entries = ::fdopendir(listing.release());
    if (entries == nullptr) return;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string found = entry->d_name;
        if (found.rfind(prefix, 0) != 0 || !is_random_suffix(found.substr(prefix.size()))) continue;
        FileDescriptor stale(::openat(directory_, found.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened, named;
        if (!stale.valid() || ::fstat(stale.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (::flock(stale.get(), LOCK_EX | LOCK_NB) != 0) continue;  // in use
        // Still the file that was locked, not one made since under the name.
        if (::fstatat(directory_, found.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            remove_named(found);
    }
    ::closedir(entries);
}

bool LockedTemporary::create(int directory, const std::string& name, int& error) {
    directory_ = directory;
    remove_stale(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix_for(name) + random_suffix();
        FileDescriptor file(::openat(directory, candidate.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid()) {
            if (errno == EEXIST) continue;
            error = errno;
            return false;
        }
        // Between the open and the lock another program's sweep could take
        // it for stale; it would then be gone, and the rename or link of it
        // fails with a message: nothing else is lost.
        if (::flock(file.get(), LOCK_EX) != 0) {
            error = errno;
            ::unlinkat(directory, candidate.c_str(), 0);
            return false;
        }
        name_ = candidate;
        file_ = std::move(file);
        return true;
    }
    error = EEXIST;
    return false;
}

}  // namespace orviks
