// The termination request: one lock-free atomic, so that a signal handler may
// set it and any loop may read it.
#include "base/termination.h"

#include <atomic>

namespace orviks {

namespace {

std::atomic<int> g_termination_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

}  // namespace

void request_termination(int signal_number) noexcept {
    int none = 0;
    g_termination_signal.compare_exchange_strong(none, signal_number);
}

int termination_signal() noexcept { return g_termination_signal.load(); }

void clear_termination_request() noexcept { g_termination_signal.store(0); }

}  // namespace orviks
