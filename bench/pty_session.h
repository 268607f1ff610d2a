// One run of the screen program on a pseudo-terminal of 25 x 80: keys are
// written to it, and what it draws is read into a screen emulator, with the
// time of each arrival. The program has answered a key when its main thread
// is back in a wait for input (a poll or select with a timeout, seen in
// /proc/PID/syscall), no other thread of it is running, and everything it
// wrote has been read. A key that changes nothing on the screen cannot be
// timed so.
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

// How to wait for the answer to a key.
struct KeyWait {
    std::chrono::milliseconds limit;
    // When given, the answer is complete only once the screen shows this text
    // too (for long work that draws progress while the program waits).
    std::string_view until_shown = {};
    // When given, the distinct texts of this row (columns 2 to 79) on the way.
    int watched_row = 0;
    std::vector<std::string>* watched_texts = nullptr;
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
    KeyAnswer press(std::string_view key, const KeyWait& wait);
    // Ends the program with SIGTERM and collects its status and peak memory.
    SessionEnd finish();

private:
    size_t read_available(int wait_ms, Clock::time_point& arrival);
    bool main_thread_waits() const;
    bool other_threads_rest() const;
    bool waiting_for_input() const;
    bool exited();

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    SessionEnd end_;
    ScreenEmulator screen_;
};
