// The program's one request to end, made by a terminating signal. The
// terminal's signal handlers make it; a printer that is blocked in a write or
// a wait, and the reports' long loops, look at it and give up, so that the
// program can unwind and end with status 128 + N, its terminal restored.
#pragma once

namespace orviks {

// Safe in a signal handler. The first request is kept; later ones leave it.
void request_termination(int signal_number) noexcept;

// The signal of the first request, or 0 when none was made.
int termination_signal() noexcept;

inline bool termination_requested() noexcept { return termination_signal() != 0; }

// Forgets the request (a console that starts afresh, a test).
void clear_termination_request() noexcept;

}  // namespace orviks
