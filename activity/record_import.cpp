// Import of a record file into the data file, all or nothing, with every
// record checked as it is read and streamed into the one transaction, so
// that memory stays bounded whatever the size of the input. An import into
// a data file that does not exist fills a new one beside it, linked into
// place only when the import succeeded and the name is still free. (A
// schedule on a server gets its layout in the import's transaction.)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "activity/new_data_file.h"
#include "activity/posix_file.h"
#include "activity/record_file.h"
#include "activity/sqlite_store.h"
#include "activity/store_name.h"

namespace orviks {

namespace {

// 178-byte records from a descriptor, through a buffer.
class RecordReader {
public:
    explicit RecordReader(int fd) : fd_(fd) {}

    enum class Got { record, end, partial, failed };

    Got next(ActivityRecord& record) {
        while (have_ - used_ < ActivityRecord::kSize) {
            if (used_ > 0) {
                std::memmove(buffer_, buffer_ + used_, have_ - used_);
                have_ -= used_;
                used_ = 0;
            }
            const ssize_t got = ::read(fd_, buffer_ + have_, sizeof buffer_ - have_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error_ = errno;
                return Got::failed;
            }
            if (got == 0) return have_ == used_ ? Got::end : Got::partial;
            have_ += static_cast<size_t>(got);
            total_ += static_cast<uint64_t>(got);
        }
        std::memcpy(record.bytes(), buffer_ + used_, ActivityRecord::kSize);
        used_ += ActivityRecord::kSize;
        return Got::record;
    }

    uint64_t bytes_read() const { return total_; }
    int error() const { return error_; }

private:
    int fd_;
    char buffer_[ActivityRecord::kSize * 368];
    size_t have_ = 0;
    size_t used_ = 0;
    uint64_t total_ = 0;
    int error_ = 0;
};

std::string size_problem(uint64_t size) {
    return "its size of " + std::to_string(size) + " bytes is not a multiple of 178 (the record length)";
}

// The names an import opens and its messages use.
struct ImportNames {
    const std::string& record_file;
    const std::string& data_file;
    std::string shown_data_file = display_name(data_file);

    std::string refused(const std::string& problem) const {
        return record_file + ": " + problem + "; nothing imported";
    }
    std::string already_stored(size_t number, const ActivityRecord& record) const {
        return refused(record_label(number, record) + ": the record_key is already in " + shown_data_file);
    }
    std::string refused_record(const BatchRefusal& refusal) const {
        if (refusal.earlier == 0) return already_stored(refusal.number, refusal.record);
        return refused(record_label(refusal.number, refusal.record) + ": the same record_key as record " +
                       std::to_string(refusal.earlier));
    }
};

// Streams the records into the open data file in one batch; on success the
// batch is committed and `result` counts the records. The first fault in
// the order of the records is the one told: before a fault of the record
// file or of a record, the store settles the records it has, since one of
// them may have been refused.
TransferResult import_into(ActivityStore& data, RecordReader& reader, const ImportNames& names) {
    TransferResult result;
    FileStatus status = data.begin_batch();
    BatchRefusal refusal;
    const auto failed = [&](const FileStatus& failure) {
        result.message = failure.invalid_key() ? names.refused_record(refusal)
                                               : describe_failure(names.data_file, failure) + "; nothing imported";
        return result;
    };
    const auto refused = [&](const std::string& problem) {
        const FileStatus settled = data.settle_batch(refusal);
        if (!settled.ok()) return failed(settled);
        result.message = names.refused(problem);
        return result;
    };
    if (!status.ok()) return failed(status);
    ActivityRecord record;
    size_t number = 0;
    for (;;) {
        const RecordReader::Got got = reader.next(record);
        if (got == RecordReader::Got::end) break;
        if (got == RecordReader::Got::failed) return refused("cannot be read: " + system_error_text(reader.error()));
        if (got == RecordReader::Got::partial) return refused(size_problem(reader.bytes_read()));
        ++number;
        const std::string problem = check_record(record, number);
        if (!problem.empty()) return refused(problem);
        status = data.add_to_batch(record, refusal);
        if (!status.ok()) return failed(status);
    }
    status = data.commit_batch(refusal);
    if (!status.ok()) return failed(status);
    result.ok = true;
    result.record_count = number;
    return result;
}

// Opens the data file, for reading and writing, when it exists (a store on a
// server makes its layout in the import's own transaction instead).
TransferResult open_existing(ActivityStore& data, const ImportNames& names, bool& missing) {
    TransferResult result;
    const FileStatus opened = data.open(names.data_file, OpenMode::read_write_existing);
    missing = opened.no_such_file();
    result.ok = opened.ok();
    if (!opened.ok() && !missing) result.message = describe_failure(names.data_file, opened);
    return result;
}

// Moves the records of a complete new data file into the data file that
// another program made at its name meanwhile, under the usual rules.
TransferResult add_to_existing(const NewDataFile& fresh, const ImportNames& names) {
    SqliteStore data;
    bool missing = false;
    TransferResult result = open_existing(data, names, missing);
    if (!result.ok) {
        if (missing) result.message = names.shown_data_file + ": vanished during the import; nothing imported";
        return result;
    }
    ActivityRecord refused;
    size_t added = 0, refused_number = 0;
    const FileStatus status = data.add_all_of(fresh.temporary_path(), added, refused, refused_number);
    result.ok = status.ok();
    if (status.invalid_key()) result.message = names.already_stored(refused_number, refused);
    else if (!status.ok()) result.message = describe_failure(names.data_file, status) + "; nothing imported";
    result.record_count = added;
    return result;
}

TransferResult import_into_new(RecordReader& reader, const ImportNames& names) {
    TransferResult result;
    NewDataFile fresh(names.data_file);
    const FileStatus created = fresh.create();
    if (!created.ok()) {
        result.message = describe_failure(names.data_file, created) + "; nothing imported";
        return result;
    }
    {
        SqliteStore data;
        const FileStatus opened = data.open_unpublished(fresh.temporary_path());
        if (!opened.ok()) {
            result.message = describe_failure(names.data_file, opened) + "; nothing imported";
            return result;
        }
        result = import_into(data, reader, names);
        const FileStatus closed = data.close();
        if (!result.ok) return result;
        if (!closed.ok()) {
            result.ok = false;
            result.message = describe_failure(names.data_file, closed) + "; nothing imported";
            return result;
        }
    }
    std::string detail;
    switch (fresh.link_into_place(detail)) {
        case NewDataFile::Placed::linked: return result;
        case NewDataFile::Placed::name_taken: return add_to_existing(fresh, names);
        case NewDataFile::Placed::failed: break;
    }
    result.ok = false;
    result.message = names.shown_data_file + ": " + detail + "; nothing imported";
    return result;
}

}  // namespace

TransferResult import_records_from(int fd, const std::string& shown_name, const std::string& data_file) {
    const ImportNames names{shown_name, data_file};
    TransferResult result;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) % ActivityRecord::kSize != 0) {
        result.message = names.refused(size_problem(static_cast<uint64_t>(info.st_size)));
        return result;
    }
    RecordReader reader(fd);
    const std::unique_ptr<ActivityStore> data = make_store(data_file);
    bool missing = false;
    result = open_existing(*data, names, missing);
    if (missing) return import_into_new(reader, names);
    if (!result.ok) return result;
    result = import_into(*data, reader, names);
    const FileStatus closed = data->close();
    if (result.ok && !closed.ok()) {
        result.ok = false;
        result.message = describe_failure(data_file, closed);
    }
    return result;
}

TransferResult import_record_file(const std::string& record_file, const std::string& data_file) {
    if (record_file == "-") return import_records_from(STDIN_FILENO, "standard input", data_file);
    const FileDescriptor input(::open(record_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!input.valid()) {
        TransferResult result;
        result.message = record_file + ": " + system_error_text(errno);
        return result;
    }
    return import_records_from(input.get(), record_file, data_file);
}

}  // namespace orviks
