// Threads that work for another (a report's selecting, sorting, merging
// and formatting, an import's writeback requests) take no signals: a
// termination signal goes to the thread that started them, which reads or
// sends and whose blocked write it must interrupt. Each of those threads
// calls this first.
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
