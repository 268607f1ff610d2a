// Runs one command and writes what it cost to a result file: wall time (from
// the monotonic clock, around fork and wait), user and system CPU time, and
// the peak resident size of the command alone (wait4's rusage of the child),
// and what it wrote to the file system (the rusage's output blocks).
// The command's own input and output are left as they are.
//
//   measure_command RESULTFILE COMMAND [ARGUMENT...]
//
// RESULTFILE gets one line: "WALL_S USER_S SYSTEM_S PEAK_KB WRITTEN_KB STATUS", STATUS
// the exit status (128 + N after signal N); the exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure_command RESULTFILE COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const char* result_path = argv[1];
    const double started = monotonic_seconds();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "measure_command: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "measure_command: %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    while (wait4(child, &wait_status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "measure_command: wait: %s\n", std::strerror(errno));
            return 1;
        }
    }
    const double wall = monotonic_seconds() - started;
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);

    FILE* result = std::fopen(result_path, "w");
    if (result == nullptr) {
        std::fprintf(stderr, "measure_command: %s: %s\n", result_path, std::strerror(errno));
        return 1;
    }
    // Output blocks are counted in 512-byte units.
    std::fprintf(result, "%.6f %.3f %.3f %ld %ld %d\n", wall, seconds_of(usage.ru_utime), seconds_of(usage.ru_stime),
                 usage.ru_maxrss, usage.ru_oublock / 2, status);
    if (std::fclose(result) != 0) {
        std::fprintf(stderr, "measure_command: %s: %s\n", result_path, std::strerror(errno));
        return 1;
    }
    return status;
}
