// The screen program on a pseudo-terminal, for the key timer.
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr int kRows = 25, kColumns = 80;
// After the program is seen waiting, a last look for bytes it wrote just
// before: the pseudo-terminal hands them on a moment later.
constexpr int kSettleMs = 3;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

PtySession::PtySession(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                       const std::string& directory)
    : screen_(kRows, kColumns) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) fail(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        // The size comes from the pseudo-terminal, not from the caller's environment.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// Reads whatever is there, waiting up to wait_ms for the first of it; the
// arrival time of the last bytes read goes to arrival.
size_t PtySession::read_available(int wait_ms, Clock::time_point& arrival) {
    size_t total = 0;
    pollfd master{master_, POLLIN, 0};
    if (poll(&master, 1, wait_ms) <= 0) return 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) break;  // EAGAIN: nothing more now; EIO: the program is gone
        arrival = Clock::now();
        screen_.feed(std::string_view(buffer, static_cast<size_t>(got)));
        total += static_cast<size_t>(got);
    }
    return total;
}

// The main thread sits in a wait for input: poll with a timeout other than 0
// (a look without waiting does not count), or ppoll, select, pselect.
bool PtySession::main_thread_waits() const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
    std::string first;
    if (!(file >> first) || first == "running") return false;
    const long number = std::strtol(first.c_str(), nullptr, 10);
#ifdef SYS_poll
    if (number == SYS_poll) {
        std::string fds, count, timeout;
        file >> fds >> count >> timeout;
        return std::strtol(timeout.c_str(), nullptr, 16) != 0;
    }
#endif
#ifdef SYS_select
    if (number == SYS_select) return true;
#endif
    return number == SYS_ppoll || number == SYS_pselect6;
}

// No thread but the main one is running (state R in its stat line).
bool PtySession::other_threads_rest() const {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (task.path().filename() == std::to_string(pid_)) continue;
        std::ifstream file(task.path() / "stat");
        std::string line;
        std::getline(file, line);
        const size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'R') return false;
    }
    return true;
}

bool PtySession::waiting_for_input() const { return main_thread_waits() && other_threads_rest(); }

bool PtySession::exited() {
    if (reaped_) return true;
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got != pid_) return false;
    reaped_ = true;
    end_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    end_.peak_kb = usage.ru_maxrss;
    return true;
}

KeyAnswer PtySession::press(std::string_view key, const KeyWait& wait) {
    const Clock::time_point sent = Clock::now();
    size_t written = 0;
    while (written < key.size()) {
        const ssize_t put = write(master_, key.data() + written, key.size() - written);
        if (put < 0 && errno != EINTR && errno != EAGAIN)
            fail(std::string("write to the terminal: ") + std::strerror(errno));
        if (put > 0) written += static_cast<size_t>(put);
    }
    KeyAnswer answer;
    Clock::time_point first{}, last{};
    auto take = [&](size_t got, Clock::time_point arrival) {
        if (got == 0) return;
        if (answer.bytes == 0) first = arrival;
        last = arrival;
        answer.bytes += got;
        if (wait.watched_texts != nullptr) {
            const std::string text = screen_.cells_text(wait.watched_row, 2, kColumns - 1);
            if (wait.watched_texts->empty() || wait.watched_texts->back() != text) wait.watched_texts->push_back(text);
        }
    };
    for (;;) {
        Clock::time_point arrival{};
        take(read_available(1, arrival), arrival);
        const bool shown = wait.until_shown.empty() || screen_.contains(wait.until_shown);
        if (answer.bytes > 0 && shown && waiting_for_input()) {
            const size_t more = read_available(kSettleMs, arrival);
            take(more, arrival);
            if (more == 0 && waiting_for_input()) break;
            continue;
        }
        if (exited()) fail("the program ended (status " + std::to_string(end_.status) + ")");
        if (Clock::now() - sent > wait.limit) fail("no answer within " + std::to_string(wait.limit.count()) + " ms");
    }
    answer.first_byte_ms = ms_between(sent, first);
    answer.last_byte_ms = ms_between(sent, last);
    return answer;
}

SessionEnd PtySession::finish() {
    if (!exited()) {
        kill(pid_, SIGTERM);
        const Clock::time_point asked = Clock::now();
        bool killed = false;
        while (!exited()) {
            Clock::time_point ignored{};
            read_available(10, ignored);  // what it still draws, so that it never blocks writing
            if (!killed && Clock::now() - asked > std::chrono::seconds(10)) {
                kill(pid_, SIGKILL);
                killed = true;
            }
        }
    }
    return end_;
}
