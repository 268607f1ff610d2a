// The printer command: started by posix_spawn with the default signal
// handling, waited for in short slices so that a termination request is seen
// even while the command runs on, and ended when the program must end.
#include "reports/printer_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/system_error.h"
#include "base/termination.h"
#include "reports/printer.h"

extern char** environ;

namespace orviks {

namespace {

// How long an ended command may take to go after SIGTERM before SIGKILL.
constexpr int kEndingGraceMs = 1000;
// The exit statuses by which the shell says the command was not there, or
// could not be run.
constexpr int kShellCommandNotFound = 127;
constexpr int kShellCannotRun = 126;


// The name of the program a simple command line runs, as the shell would
// find it: its first word, after any assignments and exec (LANG=C exec lp). Empty
// when the first word is none or the line does more than run one program (a
// pipeline, a list, a substitution): any of its programs may be the one.
std::string program_name(std::string_view command) {
    constexpr std::string_view kBlanks = " \t";
    constexpr std::string_view kWordEnds = " \t<>";
    if (command.find_first_of(";|&()`$\n") != std::string_view::npos) return {};
    for (;;) {
        const size_t begin = command.find_first_not_of(kBlanks);
        if (begin == std::string_view::npos) return {};
        command.remove_prefix(begin);
        const std::string_view word = command.substr(0, command.find_first_of(kWordEnds));
        if (word.empty() || word.find_first_of("'\"\\*?[") != std::string_view::npos) return {};
        if (word.find('=') == std::string_view::npos && word != "exec") return std::string(word);
        command.remove_prefix(word.size());
    }
}

// How the command ended, when it failed. The shell's statuses 127 and 126
// say that the program was not found or could not be run: they are told as
// the shell tells them, naming the program.
std::string describe_status(int status, const std::string& command) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0) return {};
        if (code == kShellCommandNotFound || code == kShellCannotRun) {
            const std::string program = program_name(command);
            const char* what = code == kShellCommandNotFound ? "not found" : "cannot be run";
            if (!program.empty()) return program + ": " + what;
            return code == kShellCommandNotFound ? "a program it runs was not found"
                                                 : "a program it runs cannot be run";
        }
        return "the command exited with status " + std::to_string(code);
    }
    if (WIFSIGNALED(status)) return "the command was ended by signal " + std::to_string(WTERMSIG(status));
    return "the command ended abnormally";
}

// Whether the child has ended within about milliseconds; reaps it.
bool ended_within(int child_pid, int milliseconds) {
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t ended = waitpid(child_pid, &status, WNOHANG);
        if (ended == child_pid || (ended < 0 && errno == ECHILD)) return true;
        if (waited >= milliseconds) return false;
        wait_briefly(10);
    }
}

// Ends the command for a program that must end: it may not be reading at all.
void end_command(int child_pid) {
    kill(child_pid, SIGTERM);
    if (ended_within(child_pid, kEndingGraceMs)) return;
    kill(child_pid, SIGKILL);
    while (waitpid(child_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void wait_briefly(int milliseconds) { poll(nullptr, 0, milliseconds); }

bool start_printer_command(const std::string& command, PrinterUse use, int& write_fd, int& child_pid,
                           std::string& error_text) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_text = system_error_text(errno);
        return false;
    }
    // Only our end waits in slices; the command reads as it always would.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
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
    for (int number : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT}) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string shell = "/bin/sh";
    std::string dash_c = "-c";
    std::string command_text = command;
    char* argv[] = {shell.data(), dash_c.data(), command_text.data(), nullptr};
    pid_t pid = -1;
    const int spawn_error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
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

std::string wait_for_printer_command(int child_pid, const std::string& command) {
    // Short slices at first: a command usually ends as soon as its input does.
    for (int slice = 1;; slice = std::min(slice * 2, kPrinterWaitSliceMs)) {
        int status = 0;
        const pid_t ended = waitpid(child_pid, &status, WNOHANG);
        if (ended == child_pid) return describe_status(status, command);
        if (ended < 0 && errno != EINTR) return "cannot wait for the command: " + system_error_text(errno);
        if (termination_requested()) {
            end_command(child_pid);
            return kPrintingInterrupted;
        }
        wait_briefly(slice);
    }
}

}  // namespace orviks
