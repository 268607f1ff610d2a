// The daily report's own threads (selecting, sorting runs, merging,
// formatting) take no signals: a termination signal goes to the thread that
// reads the data file and sends the lines, whose blocked write it must
// interrupt. Each of those threads calls this first.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace orviks {

inline void take_no_signals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace orviks
