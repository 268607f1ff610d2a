// Export of the data file into a record file: every record checked as an
// import would check it, written into a locked new file beside the target
// that is renamed over it only when complete (or straight into a pipe or a
// device), never onto the data file or the files beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "activity/companion_files.h"
#include "activity/export_target.h"
#include "activity/posix_file.h"
#include "activity/record_file.h"
#include "activity/store.h"
#include "activity/store_name.h"
#include "activity/temporary_file.h"
#include "activity/test_hooks.h"
#include "base/write_signals.h"

namespace orviks {

namespace {

// How streaming the records ended.
struct Streamed {
    FileStatus status;        // of reading the data file
    std::string problem;      // a record an import would refuse
    int write_error = 0;      // of writing the output
    size_t count = 0;

    bool ok() const { return status.ok() && problem.empty() && write_error == 0; }
};

// Streams every record of the open data file into `fd`, buffered, checking
// each one first.
Streamed stream_records(ActivityStore& data, int fd) {
    Streamed streamed;
    std::string buffer;
    buffer.reserve(ActivityRecord::kSize * 512);
    streamed.status = data.for_each_record([&](const ActivityRecord& record) {
        streamed.problem = check_record(record, streamed.count + 1);
        if (!streamed.problem.empty()) return false;
        buffer.append(record.bytes(), ActivityRecord::kSize);
        ++streamed.count;
        if (buffer.size() < ActivityRecord::kSize * 512) return true;
        const bool written = write_all_bytes(fd, buffer.data(), buffer.size(), streamed.write_error);
        buffer.clear();
        return written;
    });
    if (streamed.status.ok() && streamed.problem.empty() && streamed.write_error == 0)
        write_all_bytes(fd, buffer.data(), buffer.size(), streamed.write_error);
    return streamed;
}

// The message for a stream that did not end well.
std::string stream_failure(const Streamed& streamed, const std::string& output, const std::string& data_file) {
    if (!streamed.status.ok()) return describe_failure(data_file, streamed.status);
    if (!streamed.problem.empty())
        return display_name(data_file) + ": " + streamed.problem + " (an import would refuse it); nothing exported";
    return output + ": cannot be written: " + system_error_text(streamed.write_error);
}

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

TransferResult failed(const std::string& message) {
    TransferResult result;
    result.message = message;
    return result;
}

TransferResult export_straight_into(ActivityStore& data, const ExportTarget& target, const std::string& record_file,
                                    const std::string& data_file) {
    const bool standard_output = record_file == "-";
    const std::string output = standard_output ? "standard output" : record_file;
    FileDescriptor opened;
    if (!standard_output) {
        const std::string reopen = "/proc/self/fd/" + std::to_string(target.object.get());
        opened = FileDescriptor(::open(reopen.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (!opened.valid()) return failed(record_file + ": cannot be opened: " + system_error_text(errno));
    }
    const Streamed streamed = stream_records(data, standard_output ? STDOUT_FILENO : opened.get());
    if (!streamed.ok()) return failed(stream_failure(streamed, output, data_file));
    if (!standard_output && ::close(opened.release()) != 0)
        return failed(record_file + ": cannot be written: " + system_error_text(errno));
    TransferResult result;
    result.ok = true;
    result.record_count = streamed.count;
    return result;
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

TransferResult export_by_rename(ActivityStore& data, const ExportTarget& target, const std::string& record_file,
                                const std::string& data_file) {
    LockedTemporary temporary("export", false);
    int error = 0;
    if (!temporary.create(target.directory.get(), target.name, error))
        return failed(record_file + ": cannot be written: a new file beside it cannot be made: " +
                      system_error_text(error));
    const Streamed streamed = stream_records(data, temporary.fd());
    if (!streamed.ok()) return failed(stream_failure(streamed, record_file, data_file));
    take_owner_and_mode(temporary.fd(), target);
    if (::fsync(temporary.fd()) != 0)
        return failed(record_file + ": cannot be written: " + system_error_text(errno));
    // A copy is called, so that the hook may clear itself.
    if (const auto hook = test_hooks::before_export_is_renamed) hook();
    if (::renameat(target.directory.get(), temporary.name().c_str(), target.directory.get(),
                   target.name.c_str()) != 0)
        return failed(record_file + ": cannot be replaced: " + system_error_text(errno));
    temporary.renamed_away();
    const FileDescriptor directory(::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    TransferResult result;
    result.ok = true;
    result.record_count = streamed.count;
    return result;
}

}  // namespace

TransferResult export_record_file(const std::string& record_file, const std::string& data_file) {
    if (record_file.empty()) return failed("the record file name is empty; nothing exported");
    const bool standard_output = record_file == "-";
    ExportTarget target;
    if (!standard_output) {
        std::string problem = refusal_of_target(record_file, data_file);
        if (problem.empty() && resolve_export_target(record_file, target, problem) && !target.path.empty())
            problem = refusal_of_target(target.path, data_file);
        if (!problem.empty()) return failed(record_file + ": " + problem);
    }

    const std::unique_ptr<ActivityStore> data = make_store(data_file);
    const FileStatus opened = data->open(data_file, OpenMode::read_only);
    if (!opened.ok()) return failed(describe_failure(data_file, opened));
    const WriteSignalsAsErrors write_signals_as_errors;
    const TransferResult result = standard_output || target.kind == ExportTarget::Kind::other
                                      ? export_straight_into(*data, target, record_file, data_file)
                                      : export_by_rename(*data, target, record_file, data_file);
    data->close();
    return result;
}

}  // namespace orviks
