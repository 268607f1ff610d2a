// Import of a record file into the data file, all or nothing, after every
// record has been checked; export of the data file into a record file that
// is replaced only when it is complete.
#include "activity/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "activity/data_file.h"

namespace orviks {

namespace {

// Where one digit field lies in a record. The offset counts from record.bytes(), so the check can
// walk the raw bytes without knowing the member's type.
struct DigitField {
    const char* name;
    size_t offset;
    size_t width;
};

// Takes offset and width from the member itself, so a change to the record layout carries over
// into the check without edits here.
#define ORVIKS_DIGIT_FIELD(label, member) \
    DigitField { label, offsetof(ActivityRecord, member), sizeof ActivityRecord::member }

// The order decides which fault is told when a record has several: the check stops at the first
// bad field in this list. A new digit field is unchecked until it gets an entry.
const DigitField kDigitFields[] = {
    ORVIKS_DIGIT_FIELD("priority", priority),
    ORVIKS_DIGIT_FIELD("time_to_complete hours", time_to_complete_hours),
    ORVIKS_DIGIT_FIELD("time_to_complete minutes", time_to_complete_minutes),
    ORVIKS_DIGIT_FIELD("appointment_time hours", appointment_hours),
    ORVIKS_DIGIT_FIELD("appointment_time minutes", appointment_minutes),
    ORVIKS_DIGIT_FIELD("day_of_month", day_of_month),
    ORVIKS_DIGIT_FIELD("reminder_days", reminder_days),
    ORVIKS_DIGIT_FIELD("money_required", money_required),
};

#undef ORVIKS_DIGIT_FIELD

// Compares against ASCII directly, so the answer does not depend on the locale and a negative char
// is simply not a digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number counts from 1, so callers holding an index add 1. The key goes through printable_key
// because a refused key can hold arbitrary bytes.
std::string record_label(size_t number, const ActivityRecord& record) {
    return "record " + std::to_string(number) + ", key \"" + printable_key(record.key_text()) +
           "\"";
}

std::string system_error_text(int error) { return std::strerror(error); }

// The whole content of a file, or of standard input for "-".
bool read_whole_file(const std::string& name, std::string& content, std::string& error) {
    // Standard input is borrowed: it is read to its end but left open, while a file opened here is
    // closed on success and on a read error alike.
    const bool standard_input = name == "-";
    const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be opened: " + system_error_text(errno);
        return false;
    }
    content.clear();
    char buffer[1 << 16];
    bool ok = true;
    // A read may return less than the buffer holds, as from a pipe, so only a return of 0 ends the
    // loop. After a read error, content keeps the part already read, and the caller must go by the
    // return value.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot be read: " + system_error_text(errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    if (!standard_input) ::close(fd);
    return ok;
}

// The directory part of a path ("." for a bare name) and the name in it.
std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Without this case "/x" would give an empty directory instead of the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they name, which need not exist yet.
bool follow_links(const std::string& path, std::string& target, std::string& error) {
    // Each round replaces target by what the link holds, until it is not a link or does not exist;
    // both count as success. A chain of 39 links resolves, while links that form a loop use up the
    // 40 rounds and fail.
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            error = "cannot be followed: " + system_error_text(errno);
            return false;
        }
        // readlink adds no terminating null and returns the length, so the string is cut to it.
        link.resize(static_cast<size_t>(length));
        // A relative link is resolved from the directory of the link, not the current one: /a/b
        // holding "c" becomes /a/c.
        target = (!link.empty() && link[0] == '/') ? link : directory_of(target) + "/" + link;
    }
    error = "cannot be followed: too many levels of symbolic links";
    return false;
}

// Writes all of the bytes, across short writes and interruptions.
bool write_all_bytes(int fd, const char* bytes, size_t size, int& error) {
    // A short write moves the pointer on and shrinks the rest: 60 of 100 bytes written leaves 40
    // for the next round. With size 0 nothing is written and the result is true; error is set only
    // on failure.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            error = errno;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Ignores SIGPIPE while it lives, so that a reader that goes away is a write
// error to report, not a signal that ends the program.
class BrokenPipeAsError {
public:
    BrokenPipeAsError() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // The disposition belongs to the whole process, so the earlier one is saved here and put
        // back by the destructor. Meanwhile a write to a pipe without a reader fails with EPIPE.
        sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~BrokenPipeAsError() { sigaction(SIGPIPE, &saved_, nullptr); }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    struct sigaction saved_ {};
};

// A file descriptor closed when it goes out of scope (unless released).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same number twice, and by then that number could belong to another
    // open file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over so that the caller can close it and see the result, which the
    // destructor drops. The -1 left behind keeps the destructor from closing it again.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Streams every record of the open data file into `fd`, buffered.
FileStatus stream_records(DataFile& data, int fd, size_t& count, int& write_error) {
    std::string buffer;
    buffer.reserve(ActivityRecord::kSize * 512);
    bool written = true;
    count = 0;
    FileStatus status = data.for_each_record([&](const ActivityRecord& record) {
        buffer.append(record.bytes(), ActivityRecord::kSize);
        ++count;
        // Full batches of 512 records go out here, which keeps the buffer within its reserved
        // size.
        if (buffer.size() >= ActivityRecord::kSize * 512) {
            written = write_all_bytes(fd, buffer.data(), buffer.size(), write_error);
            buffer.clear();
        }
        // Passes a failed write back to the walk as false; written also keeps it for the checks
        // after the walk.
        return written;
    });
    // Writes the last, partly filled batch: of 1000 records, 512 went out in the walk and 488 go
    // here. An empty data file leaves an empty buffer, which succeeds without a write.
    if (status.ok() && written) written = write_all_bytes(fd, buffer.data(), buffer.size(), write_error);
    // Turns a write failure into a failed status, so callers test one value. They then look at
    // write_error to tell it from a failure to read the data file.
    if (status.ok() && !written) {
        status.code[0] = '3';
        status.code[1] = '0';
        status.detail = "write";
    }
    return status;
}

// The code is taken as exactly two characters, without relying on a terminator. Detail "write"
// with code 30 reads "NAME: write (status 30)".
std::string data_file_failure(const std::string& data_file, const FileStatus& status) {
    return data_file + ": " + (status.detail.empty() ? "failure" : status.detail) + " (status " +
           std::string(status.code, 2) + ")";
}

// umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
// gives mode 0644.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Backslash and double quote are escaped as well, so a key cannot be mistaken for an escape or end
// the quotes around it in a message: a quote shows as \x22.
std::string printable_key(std::string_view key) {
    std::string shown;
    for (const char c : key) {
        // Through unsigned char, since a negative char would widen to an int with more than two
        // hex digits and not fit the buffer of four characters and a null.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// Stops at the first fault, and ok becomes true only after the last record has passed. Empty input
// passes with no records; 356 bytes make two records, 357 are refused.
RecordFileCheck check_record_file(std::string_view bytes) {
    RecordFileCheck check;
    if (bytes.size() % ActivityRecord::kSize != 0) {
        check.problem = "its size of " + std::to_string(bytes.size()) +
                        " bytes is not a multiple of 178 (the record length)";
        return check;
    }
    const size_t count = bytes.size() / ActivityRecord::kSize;
    check.records.resize(count);
    std::unordered_map<std::string_view, size_t> first_with_key;
    first_with_key.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ActivityRecord& record = check.records[i];
        std::memcpy(record.bytes(), bytes.data() + i * ActivityRecord::kSize, ActivityRecord::kSize);
        const size_t number = i + 1;
        for (const char c : record.key_text()) {
            if (!is_digit(c)) {
                // The message is built before the records are cleared, because record refers to an
                // element of that vector. The other refusals in this loop keep the same order.
                check.problem = record_label(number, record) + ": the record_key is not eight digits";
                check.records.clear();
                return check;
            }
        }
        for (const DigitField& field : kDigitFields) {
            const char* digits = record.bytes() + field.offset;
            for (size_t k = 0; k < field.width; ++k) {
                // Blanks may stand anywhere, so a field that is all blank passes.
                if (!is_digit(digits[k]) && digits[k] != ' ') {
                    check.problem = record_label(number, record) + ": " + field.name + " holds \"" +
                                    printable_key({digits, field.width}) +
                                    "\", not digits and blanks";
                    check.records.clear();
                    return check;
                }
            }
        }
        // The key is looked up in the file's own bytes, which outlive the map.
        const std::string_view key = bytes.substr(i * ActivityRecord::kSize, 8);
        // emplace leaves an existing entry alone, so earlier holds the first record with the key:
        // if records 2 and 5 share one, record 5 is refused and names record 2.
        const auto [earlier, inserted] = first_with_key.emplace(key, number);
        if (!inserted) {
            check.problem = record_label(number, record) + ": the same record_key as record " +
                            std::to_string(earlier->second);
            check.records.clear();
            return check;
        }
    }
    check.ok = true;
    return check;
}

// The record file is read and checked in full before the data file is opened, so a faulty one
// leaves the data file untouched.
TransferResult import_record_file(const std::string& record_file, const std::string& data_file) {
    TransferResult result;
    const std::string shown_record_file = record_file == "-" ? "standard input" : record_file;
    std::string content, error;
    if (!read_whole_file(record_file, content, error)) {
        result.message = shown_record_file + ": " + error;
        return result;
    }
    RecordFileCheck check = check_record_file(content);
    // The records are copies by now, so the raw bytes are given up before the write rather than
    // held beside them.
    content.clear();
    content.shrink_to_fit();
    if (!check.ok) {
        result.message = shown_record_file + ": " + check.problem + "; nothing imported";
        return result;
    }

    DataFile data;
    const FileStatus opened = data.open(data_file, OpenMode::read_write);
    if (!opened.ok()) {
        result.message = data_file_failure(data_file, opened);
        return result;
    }
    // Index, from 0, of the record whose key was refused; the message adds 1 to match the
    // numbering of the check.
    size_t refused = 0;
    const FileStatus written = data.write_all(check.records, refused);
    if (!written.ok()) {
        if (written.invalid_key())
            result.message = shown_record_file + ": " +
                             record_label(refused + 1, check.records[refused]) +
                             ": the record_key is already in " + data_file + "; nothing imported";
        else
            result.message = data_file_failure(data_file, written) + "; nothing imported";
        // Asked before the close, with the removal after it, so that a failed import leaves behind
        // no data file that it made itself.
        const bool created = data.created_file();
        data.close();
        if (created) remove_data_file(data_file);
        return result;
    }
    const FileStatus closed = data.close();
    if (!closed.ok()) {
        result.message = data_file_failure(data_file, closed);
        return result;
    }
    result.ok = true;
    result.record_count = check.records.size();
    return result;
}

TransferResult export_record_file(const std::string& record_file, const std::string& data_file) {
    TransferResult result;
    const bool standard_output = record_file == "-";

    // Where the records go: straight into standard output or into an
    // existing file that is not regular (a pipe, a device, also one named
    // through /dev or /proc); otherwise through a new file beside the file
    // that the name, its symbolic links followed, stands for.
    struct stat existing {};
    const bool exists = !standard_output && ::stat(record_file.c_str(), &existing) == 0;
    const bool straight_into = standard_output || (exists && !S_ISREG(existing.st_mode));
    if (exists) {
        struct stat data_info;
        // Device and inode identify a file whatever name or link reaches it. Without this test the
        // export would replace the data file with its own output.
        if (::stat(data_file.c_str(), &data_info) == 0 && data_info.st_dev == existing.st_dev &&
            data_info.st_ino == existing.st_ino) {
            result.message = record_file + ": is the data file itself; nothing exported";
            return result;
        }
    }
    std::string target = record_file, error;
    // rename replaces a link itself, not the file it names, so the links are resolved first and
    // stay in place.
    if (!straight_into && !follow_links(record_file, target, error)) {
        result.message = record_file + ": " + error;
        return result;
    }

    // Opened before any output is made, so a data file that cannot be opened leaves the output as
    // it was.
    DataFile data;
    const FileStatus opened = data.open(data_file, OpenMode::read_only);
    if (!opened.ok()) {
        result.message = data_file_failure(data_file, opened);
        return result;
    }

    BrokenPipeAsError broken_pipe_as_error;
    size_t count = 0;
    int write_error = 0;
    if (straight_into) {
        // Holds -1 for standard output, so that the destructor leaves that one open.
        FileDescriptor output(standard_output
                                  ? -1
                                  : ::open(record_file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        const int fd = standard_output ? STDOUT_FILENO : output.get();
        if (fd < 0) {
            result.message = record_file + ": cannot be opened: " + system_error_text(errno);
            return result;
        }
        const FileStatus streamed = stream_records(data, fd, count, write_error);
        if (!streamed.ok()) {
            result.message = write_error != 0
                                 ? (standard_output ? std::string("standard output") : record_file) +
                                       ": cannot be written: " + system_error_text(write_error)
                                 : data_file_failure(data_file, streamed);
            return result;
        }
        // Closed by hand because close can still report a failed write.
        if (!standard_output && ::close(output.release()) != 0) {
            result.message = record_file + ": cannot be written: " + system_error_text(errno);
            return result;
        }
    } else {
        // In the target's own directory because rename works only within one file system:
        // /data/out becomes /data/.out.XXXXXX. mkostemp writes the chosen name over the X's, so
        // temporary then holds the real name.
        std::string temporary = directory_of(target) + "/." + base_name_of(target) + ".XXXXXX";
        FileDescriptor output(::mkostemp(temporary.data(), O_CLOEXEC));
        if (output.get() < 0) {
            result.message = record_file + ": cannot be written: a new file beside it cannot be made: " +
                             system_error_text(errno);
            return result;
        }
        // The message is complete before the body runs, so unlink cannot disturb the errno it
        // reports.
        auto give_up = [&](const std::string& message) {
            ::unlink(temporary.c_str());
            result.message = message;
            return result;
        };
        // mkostemp makes the file private to its owner, so the mode is set explicitly: that of the
        // file being replaced, or what the umask allows for a new one.
        const mode_t mode = exists ? (existing.st_mode & 07777) : new_file_mode();
        const FileStatus streamed = stream_records(data, output.get(), count, write_error);
        if (!streamed.ok()) {
            return give_up(write_error != 0
                               ? record_file + ": cannot be written: " + system_error_text(write_error)
                               : data_file_failure(data_file, streamed));
        }
        // The content must reach the disk before the rename; otherwise a crash could leave the
        // target name on an incomplete file.
        if (::fchmod(output.get(), mode) != 0 || ::fsync(output.get()) != 0 ||
            ::close(output.release()) != 0)
            return give_up(record_file + ": cannot be written: " + system_error_text(errno));
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return give_up(record_file + ": cannot be replaced: " + system_error_text(errno));
        // Syncing the directory makes the rename itself last through a crash. The new file is
        // already in place, so a failure here does not fail the export.
        FileDescriptor directory(::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() >= 0) ::fsync(directory.get());
    }
    data.close();
    result.ok = true;
    result.record_count = count;
    return result;
}

}  // namespace orviks
