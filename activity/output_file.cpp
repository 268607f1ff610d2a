// Writing an export's output: the target resolved and checked, a locked new
// file beside it renamed into place, or a pipe or a device written straight.
#include "activity/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "activity/companion_files.h"
#include "activity/test_hooks.h"

namespace orviks {

namespace {

// Whether the name reaches the data file, or a file SQLite keeps beside it.
std::string refusal_of_target(const std::string& name, const std::string& data_file) {
    struct stat target, data;
    if (::stat(name.c_str(), &target) == 0 && ::stat(data_file.c_str(), &data) == 0 &&
        target.st_dev == data.st_dev && target.st_ino == data.st_ino)
        return "is the data file itself; nothing exported";
    if (reaches_data_file(name, data_file))
        return "is one of the files the data file keeps beside it (its -wal, -shm or -journal); "
               "nothing exported";
    return {};
}

// The new file takes the owner, group and mode of the file it replaces,
// where this program may give them; a new file gets the umask's mode.
void take_owner_and_mode(int fd, const ExportTarget& target) {
    if (target.kind == ExportTarget::Kind::new_file) {
        ::fchmod(fd, new_file_mode());
        return;
    }
    if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid);
    ::fchmod(fd, target.info.st_mode & 0777);
}

}  // namespace

OutputFile::OutputFile(std::string name, std::string data_file)
    : name_(std::move(name)), data_file_(std::move(data_file)) {}

OutputFile::~OutputFile() = default;

bool OutputFile::written_by_rename() const {
    return !is_standard_output() && target_.kind != ExportTarget::Kind::other;
}

std::string OutputFile::shown_name() const { return is_standard_output() ? "standard output" : name_; }

bool OutputFile::prepare(std::string& message) {
    if (is_standard_output()) return true;
    std::string problem = refusal_of_target(name_, data_file_);
    if (problem.empty() && resolve_export_target(name_, target_, problem) && !target_.path.empty())
        problem = refusal_of_target(target_.path, data_file_);
    if (problem.empty()) return true;
    message = name_ + ": " + problem;
    return false;
}

bool OutputFile::open(std::string& message) {
    if (is_standard_output()) return true;
    if (!written_by_rename()) {
        const std::string reopen = "/proc/self/fd/" + std::to_string(target_.object.get());
        straight_ = FileDescriptor(::open(reopen.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (straight_.valid()) return true;
        message = name_ + ": " + system_error_text(errno);
        return false;
    }
    temporary_ = std::make_unique<LockedTemporary>("export", false);
    int error = 0;
    if (temporary_->create(target_.directory.get(), target_.name, error)) return true;
    temporary_.reset();
    message = name_ + ": cannot be written: a new file beside it cannot be made: " + system_error_text(error);
    return false;
}

int OutputFile::fd() const {
    if (is_standard_output()) return STDOUT_FILENO;
    return temporary_ ? temporary_->fd() : straight_.get();
}

bool OutputFile::commit(std::string& message) {
    if (is_standard_output()) return true;
    if (!written_by_rename()) {
        if (::close(straight_.release()) == 0) return true;
        message = name_ + ": cannot be written: " + system_error_text(errno);
        return false;
    }
    take_owner_and_mode(temporary_->fd(), target_);
    if (::fsync(temporary_->fd()) != 0) {
        message = name_ + ": cannot be written: " + system_error_text(errno);
        return false;
    }
    // A copy is called, so that the hook may clear itself.
    if (const auto hook = test_hooks::before_export_is_renamed) hook();
    if (::renameat(target_.directory.get(), temporary_->name().c_str(), target_.directory.get(),
                   target_.name.c_str()) != 0) {
        message = name_ + ": cannot be replaced: " + system_error_text(errno);
        return false;
    }
    temporary_->renamed_away();
    const FileDescriptor directory(::openat(target_.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return true;
}

}  // namespace orviks
