// Building a new data file beside its name and linking it into place.
#include "activity/new_data_file.h"

#include <fcntl.h>
#include <stdio.h>

#include "activity/companion_files.h"
#include "activity/sqlite_connection.h"
#include "activity/test_hooks.h"

namespace orviks {

namespace {

FileStatus failure(const char* code, const std::string& detail) {
    FileStatus status;
    status.code[0] = code[0];
    status.code[1] = code[1];
    status.detail = detail;
    return status;
}

bool exists_at(int directory, const std::string& name) {
    struct stat info;
    return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

NewDataFile::NewDataFile(std::string target) : target_(std::move(target)) {}

FileStatus NewDataFile::create() {
    const std::string directory = directory_of(target_);
    directory_ = FileDescriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int error = 0;
    if (!directory_.valid() || !temporary_.create(directory_.get(), base_name_of(target_), error)) {
        if (directory_.valid()) errno = error;
        return failure("37", "cannot be created: " + system_error_text(errno));
    }
    temporary_path_ = directory + "/" + temporary_.name();
    if (::fchmod(temporary_.fd(), new_file_mode()) != 0)
        return failure("37", "cannot be created: " + system_error_text(errno));

    // The layout and the application_id go into the file itself before the
    // write-ahead log is turned on, so that its header always carries them;
    // closing the only connection takes the log away again.
    sqlite::Database db;
    int result = sqlite::open_connection(temporary_path_, sqlite::Access::read_write, db);
    if (result == SQLITE_OK) result = sqlite::set_up_layout(db.get());
    if (result == SQLITE_OK)
        result = sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) return failure("37", "cannot be set up: " + sqlite::failure_cause(db.get()));
    db.reset();
    return {};
}

NewDataFile::Placed NewDataFile::link_into_place(std::string& detail) {
    for (const char* suffix : kCompanionSuffixes) {
        if (exists_at(directory_.get(), temporary_.name() + suffix)) {
            detail = "cannot be created: the new file still has its log beside it";
            return Placed::failed;
        }
    }
    // A copy is called, so that the hook may clear itself.
    if (const auto hook = test_hooks::before_new_data_file_is_linked) hook();
    const std::string name = base_name_of(target_);
    int linked = ::linkat(directory_.get(), temporary_.name().c_str(), directory_.get(), name.c_str(), 0);
    if (linked != 0 && errno != EEXIST) {
        // A file system without hard links: a rename that never replaces.
        linked = ::renameat2(directory_.get(), temporary_.name().c_str(), directory_.get(), name.c_str(),
                             RENAME_NOREPLACE);
        if (linked == 0) temporary_.renamed_away();
    }
    if (linked != 0 && errno == EEXIST) return Placed::name_taken;
    if (linked != 0) {
        detail = "cannot be created: " + system_error_text(errno);
        return Placed::failed;
    }
    ::fsync(directory_.get());
    return Placed::linked;
}

}  // namespace orviks
