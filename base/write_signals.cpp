// The scope in which SIGPIPE and SIGXFSZ are write errors, not an end.
#include "base/write_signals.h"

#include <pthread.h>

#include <ctime>

namespace orviks {

namespace {
// The constructor notes which of these signals were already pending and then blocks them in the
// calling thread. The destructor consumes the others and restores the mask, so both must run on
// the same thread.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
}  // namespace

WriteSignalsAsErrors::WriteSignalsAsErrors() {
    sigemptyset(&signals_);
    for (int number : kWriteSignals) sigaddset(&signals_, number);
    sigset_t pending;
    sigpending(&pending);
    sigemptyset(&already_pending_);
    for (int number : kWriteSignals)
        if (sigismember(&pending, number) == 1) sigaddset(&already_pending_, number);
    pthread_sigmask(SIG_BLOCK, &signals_, &old_mask_);
}

WriteSignalsAsErrors::~WriteSignalsAsErrors() {
    sigset_t raised_here;
    sigemptyset(&raised_here);
    // A signal pending before the scope belongs to someone else and is left pending.
    for (int number : kWriteSignals)
        if (sigismember(&already_pending_, number) != 1) sigaddset(&raised_here, number);
    const timespec no_wait{0, 0};
    // With a zero timeout the call fails at once when nothing is pending, which ends the loop.
    while (sigtimedwait(&raised_here, nullptr, &no_wait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace orviks
