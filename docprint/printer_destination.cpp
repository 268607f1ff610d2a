// The printer destination of LSTOUT: a file opened for appending, standard
// output, or a command reading a pipe; bytes are gathered and sent in blocks.
#include "docprint/printer_destination.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lstout {

namespace {

constexpr std::size_t kBlockSize = 8192;

int open_append(const char* path) {
    for (;;) {
        int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Starts /bin/sh -c command with its standard input on a new pipe; returns the
// write end of the pipe and sets `pid`, or returns -1.
int start_command(const std::string& command, pid_t& pid) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // The command gets the ordinary broken-pipe behaviour, whatever ours is.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const char* arguments[] = {"sh", "-c", command.c_str(), nullptr};
    int result = posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                             const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (result != 0) {
        ::close(ends[1]);
        return -1;
    }
    return ends[1];
}

}  // namespace

std::unique_ptr<Printer> Printer::open(const char* setting, int standard_output_fd) {
    std::string_view name = setting != nullptr ? setting : "";
    // A setting of blanks only is as good as none.
    if (name.find_first_not_of(' ') == std::string_view::npos) {
        int fd = open_append(kDefaultPrinterFile);
        if (fd < 0) return nullptr;
        return std::unique_ptr<Printer>(new Printer(fd, true, -1));
    }
    if (name == "-") {
        return std::unique_ptr<Printer>(new Printer(standard_output_fd, false, -1));
    }
    if (name.front() == '|') {
        std::string command(name.substr(1));
        // An empty command could never read the document.
        if (command.find_first_not_of(" \t") == std::string::npos) return nullptr;
        pid_t pid = -1;
        int fd = start_command(command, pid);
        if (fd < 0) return nullptr;
        return std::unique_ptr<Printer>(new Printer(fd, true, pid));
    }
    int fd = open_append(setting);
    if (fd < 0) return nullptr;
    return std::unique_ptr<Printer>(new Printer(fd, true, -1));
}

Printer::~Printer() { release(); }

bool Printer::write(std::string_view bytes) {
    if (failed_) return false;
    pending_.append(bytes);
    if (pending_.size() >= kBlockSize) flush();
    return !failed_;
}

bool Printer::flush() {
    std::size_t sent = 0;
    while (!failed_ && sent < pending_.size()) {
        ssize_t count = ::write(fd_, pending_.data() + sent, pending_.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            failed_ = true;  // EPIPE from a command that stopped reading, ENOSPC, EIO, ...
        }
    }
    pending_.clear();
    return !failed_;
}

bool Printer::finish() {
    if (fd_ < 0) return !failed_;
    flush();
    if (!close_descriptor()) failed_ = true;
    if (!wait_for_command()) failed_ = true;
    return !failed_;
}

void Printer::release() {
    close_descriptor();
    wait_for_command();
}

bool Printer::close_descriptor() {
    if (fd_ < 0) return true;
    bool closed = true;
    if (owns_fd_) closed = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return closed;
}

bool Printer::wait_for_command() {
    if (command_ < 0) return true;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(command_, &status, 0);
    } while (result < 0 && errno == EINTR);
    command_ = -1;
    return result > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Printer::is_same_file_as(const struct stat& input) const {
    if (fd_ < 0 || command_ >= 0) return false;
    struct stat printer;
    if (::fstat(fd_, &printer) != 0) return false;
    return printer.st_dev == input.st_dev && printer.st_ino == input.st_ino;
}

}  // namespace lstout
