// The printer destination: a file appended to, standard output, or the
// standard input of a command, chosen by the environment variable PRN.
#include "reports/printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace orviks {

namespace {

constexpr const char* kDefaultPrinterFile = "PRN.TXT";
constexpr std::size_t kFlushThreshold = 8192;

std::string describe_printer(const std::string& name) { return "printer \"" + name + "\""; }

std::string system_error_text(int error_number) { return std::strerror(error_number); }

// Keeps a broken pipe from ending the program while its scope lasts: SIGPIPE
// is blocked, and one raised by a write in the scope is taken off again
// before the old signal mask comes back, so the write's EPIPE is all that
// remains of it.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &block, &old_mask_);
    }
    ~BrokenPipeGuard() {
        if (!was_pending_) {
            sigset_t pipe_only;
            sigemptyset(&pipe_only);
            sigaddset(&pipe_only, SIGPIPE);
            const timespec no_wait{0, 0};
            while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t old_mask_;
    bool was_pending_ = false;
};

// The standard input of `/bin/sh -c command` as a pipe; the child's pid.
// In the full-screen program the command's output and errors go to
// /dev/null, so that they never land on the screen.
bool start_command(const std::string& command, PrinterUse use, int& write_fd, int& child_pid,
                   std::string& error_text) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_text = system_error_text(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (use == PrinterUse::full_screen) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The command starts with the default signal handling and an empty mask,
    // whatever the program has set for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string shell = "/bin/sh";
    std::string dash_c = "-c";
    std::string command_text = command;
    char* argv[] = {shell.data(), dash_c.data(), command_text.data(), nullptr};
    pid_t pid = -1;
    int spawn_error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (spawn_error != 0) {
        ::close(fds[1]);
        error_text = "cannot start the command: " + system_error_text(spawn_error);
        return false;
    }
    write_fd = fds[1];
    child_pid = pid;
    return true;
}

// Waits for the command; its failure as a text, or an empty text.
std::string wait_for_command(int child_pid) {
    int status = 0;
    while (waitpid(child_pid, &status, 0) < 0) {
        if (errno != EINTR) return "cannot wait for the command: " + system_error_text(errno);
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return "the command exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) return "the command was ended by signal " + std::to_string(WTERMSIG(status));
    return "the command ended abnormally";
}

}  // namespace

std::string_view without_trailing_spaces(std::string_view line) {
    std::size_t end = line.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

Printer::Printer(Kind kind, std::string name, int fd, int child_pid)
    : kind_(kind), name_(std::move(name)), fd_(fd), child_pid_(child_pid) {}

std::unique_ptr<Printer> Printer::open(PrinterUse use, std::string& error) {
    const char* setting = std::getenv("PRN");
    std::string prn = setting ? setting : "";

    if (prn.empty()) prn = kDefaultPrinterFile;

    if (prn == "-") {
        if (use == PrinterUse::full_screen) {
            error = describe_printer("-") +
                    ": standard output cannot be the printer of the full-screen program";
            return nullptr;
        }
        // What the program wrote through stdio comes first.
        std::fflush(stdout);
        return std::unique_ptr<Printer>(new Printer(Kind::standard_output, prn, STDOUT_FILENO, -1));
    }

    if (prn[0] == '|') {
        std::string command = prn.substr(1);
        if (command.find_first_not_of(" \t") == std::string::npos) {
            error = describe_printer(prn) + ": no command after '|'";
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
        if (!start_command(command, use, fd, pid, why)) {
            error = describe_printer(prn) + ": " + why;
            return nullptr;
        }
        return std::unique_ptr<Printer>(new Printer(Kind::command, prn, fd, pid));
    }

    int fd = ::open(prn.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = describe_printer(prn) + ": cannot be opened: " + system_error_text(errno);
        return nullptr;
    }
    return std::unique_ptr<Printer>(new Printer(Kind::file, prn, fd, -1));
}

void Printer::note_failure(std::string message) {
    if (failed_) return;
    failed_ = true;
    failure_ = describe_printer(name_) + ": " + message;
}

bool Printer::flush_buffer() {
    if (failed_) return false;
    BrokenPipeGuard guard;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE)
                note_failure(kind_ == Kind::command ? "the command stopped reading"
                                                    : "its reader stopped reading");
            else
                note_failure("cannot be written: " + system_error_text(errno));
            buffer_.clear();
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return true;
}

bool Printer::write_bytes(std::string_view bytes) {
    if (failed_ || closed_) return false;
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushThreshold) return flush_buffer();
    return true;
}

bool Printer::write_line(std::string_view line) {
    if (!write_bytes(line)) return false;
    return write_bytes("\r\n");
}

bool Printer::page_eject() { return write_bytes("\f"); }

bool Printer::write_line_after_page_eject(std::string_view line) {
    return page_eject() && write_line(line);
}

bool Printer::close(std::string& error) {
    if (closed_) {
        if (!close_result_) error = failure_;
        return close_result_;
    }
    if (!buffer_.empty()) flush_buffer();
    closed_ = true;
    if (kind_ != Kind::standard_output) {
        if (::close(fd_) != 0 && errno != EINTR)
            note_failure("cannot be written: " + system_error_text(errno));
    }
    fd_ = -1;
    if (kind_ == Kind::command) {
        std::string command_failure = wait_for_command(child_pid_);
        child_pid_ = -1;
        // A command that stopped reading usually exits with a failure too;
        // the first thing that went wrong is the one reported.
        if (!command_failure.empty()) note_failure(command_failure);
    }
    close_result_ = !failed_;
    if (!close_result_) error = failure_;
    return close_result_;
}

Printer::~Printer() {
    if (!closed_) {
        std::string ignored;
        close(ignored);
    }
}

}  // namespace orviks
