// One run of the screen program on a pseudo-terminal of 25 x 80: keys are
// written to it, and what it draws is read into a screen emulator, with the
// time of each arrival. The program has answered a key when it is back in a
// wait for input (a poll or select with a timeout, seen in
// /proc/PID/syscall) and everything it wrote has been read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "screen_emulator.h"

using Clock = std::chrono::steady_clock;

// What the program did after one key: the time to the first and to the last
// byte it wrote, and how many bytes.
struct KeyAnswer {
    double first_byte_ms = 0;
    double last_byte_ms = 0;
    size_t bytes = 0;
};

struct SessionEnd {
    int status = 0;        // exit status, 128 + N after signal N
    long peak_kb = 0;      // peak resident size of the program
};

class PtySession {
public:
    PtySession(const std::vector<std::string>& command, const std::vector<std::string>& environment,
               const std::string& directory);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }
    const ScreenEmulator& screen() const { return screen_; }

    // Sends the bytes of one key (none: waits for the first screen) and waits
    // for the program to answer it; throws when it does not within the limit.
    // Row changes seen on the way (for progress messages) go to watched_rows
    // when it is given: the distinct texts the watched row showed.
    KeyAnswer press(std::string_view key, std::chrono::milliseconds limit, int watched_row = 0,
                    std::vector<std::string>* watched_texts = nullptr);
    // Ends the program with SIGTERM and collects its status and peak memory.
    SessionEnd finish();

private:
    size_t read_available(int wait_ms, Clock::time_point& arrival);
    bool waiting_for_input() const;
    bool exited();

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    SessionEnd end_;
    ScreenEmulator screen_;
};
