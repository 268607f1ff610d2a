// The printer destination: a file appended to, standard output, or the
// standard input of a command, chosen by the environment variable PRN.
#include "reports/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "activity/companion_files.h"
#include "base/cp437.h"
#include "base/file_descriptor.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/termination.h"
#include "base/write_signals.h"
#include "reports/printer_command.h"

namespace orviks {

namespace {

constexpr const char* kDefaultPrinterFile = "PRN.TXT";
constexpr const char* kCharsetVariable = "PRN_CHARSET";
constexpr std::size_t kFlushThreshold = 65536;
// Every printed line ends so, for printers that need the carriage return.
constexpr std::string_view kLineEnd = "\r\n";

PrinterFailure failure_of(const std::string& printer, std::string reason, bool command = false) {
    return PrinterFailure{printer, std::move(reason), command};
}

std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether the printed lines go out in UTF-8, as PRN_CHARSET says: unset,
// empty or utf-8 (utf8) for UTF-8, cp437 for the code page bytes as they are,
// in any case of letters. Anything else is refused, never guessed at.
bool read_printer_charset(bool& in_utf8, PrinterFailure& failure) {
    const char* setting = std::getenv(kCharsetVariable);
    const std::string charset = lower_case(std::string(without_trailing_blanks(setting ? setting : "")));
    if (charset.empty() || charset == "utf-8" || charset == "utf8") {
        in_utf8 = true;
        return true;
    }
    if (charset == "cp437") {
        in_utf8 = false;
        return true;
    }
    failure = failure_of(std::string(kCharsetVariable) + "=" + (setting ? setting : ""),
                         "not a character set of the printer (utf-8 or cp437)");
    return false;
}


// Opens the printer file for appending. Opening a FIFO waits for its reader;
// a termination request ends that wait.
int open_printer_file(const std::string& path, std::string& why) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno == EINTR && !termination_requested()) continue;
        why = errno == EINTR ? std::string(kPrintingInterrupted) : system_error_text(errno);
        return -1;
    }
}

// Takes the printer file's lock for the whole printout, waiting while another
// program prints into it; the wait goes in slices, so that a termination
// request ends it. A file that cannot be locked at all (a device or a file
// system without locks) is printed into without.
bool lock_printer_file(int fd, std::string& why) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return true;
            why = "cannot be locked: " + system_error_text(errno);
            return false;
        }
        if (termination_requested()) {
            why = kPrintingInterrupted;
            return false;
        }
        wait_briefly(kPrinterWaitSliceMs);
    }
}

// Waits until the destination takes more bytes, a slice at most.
void wait_until_writable(int fd) {
    pollfd writable{fd, POLLOUT, 0};
    poll(&writable, 1, kPrinterWaitSliceMs);
}

}  // namespace

Printer::Printer(Kind kind, std::string name, int fd, int child_pid, long long start_size, bool in_utf8)
    : kind_(kind), name_(std::move(name)), fd_(fd), child_pid_(child_pid), start_size_(start_size),
      in_utf8_(in_utf8) {}

std::unique_ptr<Printer> Printer::open(PrinterUse use, const std::string& data_file, PrinterFailure& failure) {
    const char* setting = std::getenv("PRN");
    std::string prn = setting ? setting : "";

    // A PRN of blanks only is as good as unset.
    if (without_trailing_blanks(prn).empty()) prn = kDefaultPrinterFile;

    bool in_utf8 = true;
    if (!read_printer_charset(in_utf8, failure)) return nullptr;

    if (prn == "-") {
        if (use == PrinterUse::full_screen) {
            failure = failure_of(prn, "standard output is the screen");
            return nullptr;
        }
        if (!data_file.empty() && reaches_data_file("/proc/self/fd/1", data_file)) {
            failure = failure_of(prn, "standard output is the data file " + data_file +
                                          " or one of its companion files; nothing is printed into it");
            return nullptr;
        }
        // What the program wrote through stdio comes first.
        std::fflush(stdout);
        return std::unique_ptr<Printer>(new Printer(Kind::standard_output, prn, STDOUT_FILENO, -1, -1, in_utf8));
    }

    if (prn[0] == '|') {
        std::string command = prn.substr(1);
        if (command.find_first_not_of(" \t") == std::string::npos) {
            failure = failure_of(prn, "no command after '|'", true);
            return nullptr;
        }
        // A batch command's own output shares standard output: ours first.
        if (use == PrinterUse::batch) {
            std::fflush(stdout);
            std::fflush(stderr);
        }
        int fd = -1;
        int pid = -1;
        std::string why;
        if (!start_printer_command(command, use, fd, pid, why)) {
            failure = failure_of(prn, why, true);
            return nullptr;
        }
        return std::unique_ptr<Printer>(new Printer(Kind::command, prn, fd, pid, -1, in_utf8));
    }

    if (!data_file.empty() && reaches_data_file(prn, data_file)) {
        failure = failure_of(prn, "is the data file " + data_file +
                                      " or one of its companion files; nothing is printed into it");
        return nullptr;
    }
    std::string why;
    FileDescriptor fd(open_printer_file(prn, why));
    if (fd.get() < 0 || !lock_printer_file(fd.get(), why)) {
        failure = failure_of(prn, why);
        return nullptr;
    }
    // A device or a FIFO that takes no more bytes is waited for in slices.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    struct stat info {};
    const long long start_size =
        ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
    return std::unique_ptr<Printer>(new Printer(Kind::file, prn, fd.release(), -1, start_size, in_utf8));
}

void Printer::note_failure(std::string reason) {
    if (failed_) return;
    failed_ = true;
    failure_ = std::move(reason);
}

bool Printer::flush_buffer() {
    if (failed_) return false;
    WriteSignalsAsErrors guard;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        if (termination_requested()) {
            note_failure(kPrintingInterrupted);
            break;
        }
        const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written >= 0) {
            done += static_cast<std::size_t>(written);
        } else if (errno == EAGAIN) {
            wait_until_writable(fd_);
        } else if (errno == EPIPE) {
            note_failure(kind_ == Kind::command ? "the command stopped reading" : "its reader stopped reading");
            reader_stopped_ = true;
        } else if (errno != EINTR) {
            note_failure("cannot be written: " + system_error_text(errno));
        }
        if (failed_) break;
    }
    buffer_.clear();
    return !failed_;
}

bool Printer::write_bytes(std::string_view bytes) {
    if (failed_ || closed_) return false;
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushThreshold) return flush_buffer();
    return true;
}

// Every line of a printout passes here: the line end is added in place.
bool Printer::write_line(std::string_view line) {
    if (failed_ || closed_) return false;
    if (in_utf8_) append_cp437_as_utf8(buffer_, line);
    else buffer_.append(line);
    buffer_.append(kLineEnd);
    return buffer_.size() < kFlushThreshold || flush_buffer();
}

bool Printer::page_eject() { return write_bytes("\f"); }

bool Printer::write_line_after_page_eject(std::string_view line) {
    return page_eject() && write_line(line);
}

void Printer::cut_back() {
    if (start_size_ < 0) return;
    if (::ftruncate(fd_, static_cast<off_t>(start_size_)) == 0)
        failure_ += "; the printer file was cut back to its size before this printout";
    else
        failure_ += "; the printer file could not be cut back to its size before this printout: " +
                    system_error_text(errno);
}

bool Printer::close(PrinterFailure& failure) {
    if (closed_) {
        if (!close_result_) failure = failure_of(name_, failure_, kind_ == Kind::command);
        return close_result_;
    }
    if (!buffer_.empty()) flush_buffer();
    if (termination_requested()) note_failure(kPrintingInterrupted);
    closed_ = true;
    if (kind_ == Kind::file && failed_) cut_back();  // the lock is still held
    if (kind_ != Kind::standard_output) {
        if (::close(fd_) != 0 && errno != EINTR)
            note_failure("cannot be written: " + system_error_text(errno));
    }
    fd_ = -1;
    if (kind_ == Kind::command) {
        const std::string command_failure = wait_for_printer_command(child_pid_, name_.substr(1));
        child_pid_ = -1;
        // A command that stopped reading and then failed (one that was not
        // found, say) is told by how it ended, which says why; the first
        // thing that went wrong is reported otherwise.
        if (!command_failure.empty() && reader_stopped_) {
            failure_ = command_failure;
        } else if (!command_failure.empty()) {
            note_failure(command_failure);
        }
    }
    close_result_ = !failed_;
    if (!close_result_) failure = failure_of(name_, failure_, kind_ == Kind::command);
    return close_result_;
}

Printer::~Printer() {
    if (!closed_) {
        PrinterFailure ignored;
        close(ignored);
    }
}

bool PrinterOnFirstLine::opened() {
    if (printer_) return true;
    if (open_failed_) return false;
    printer_ = Printer::open(use_, data_file_, open_failure_);
    open_failed_ = printer_ == nullptr;
    return !open_failed_;
}

bool PrinterOnFirstLine::close(PrinterFailure& failure) {
    if (open_failed_) {
        failure = open_failure_;
        return false;
    }
    return !printer_ || printer_->close(failure);
}

ReportOutcome print_on_printer(PrinterUse use, const std::string& data_file,
                               const std::function<ReportOutcome(LineSink&)>& print) {
    PrinterOnFirstLine printer(use, data_file);
    ReportOutcome outcome = print(printer);
    PrinterFailure failure;
    const bool closed = printer.close(failure);
    // A report that failed to send a line, or a close that failed, is told
    // in the printer's own words; a data file failure stays what it was.
    const bool printing_failed = outcome.printed() || outcome.kind == ReportOutcome::Kind::printer_failed;
    if (printing_failed && !closed) {
        outcome.kind = ReportOutcome::Kind::printer_failed;
        outcome.message = failure.message();
        outcome.brief = failure.brief();
    }
    return with_termination_noted(std::move(outcome));
}

ReportOutcome with_termination_noted(ReportOutcome outcome) {
    if (!outcome.printed() && termination_requested()) outcome.kind = ReportOutcome::Kind::interrupted;
    return outcome;
}

}  // namespace orviks
