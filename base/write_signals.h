// Keeps a broken pipe and a file grown past its size limit from ending the
// program while its scope lasts, so that a reader that goes away or a full
// file is a write error to report: SIGPIPE and SIGXFSZ are blocked, and one
// raised by a write in the scope is taken off again before the old signal
// mask comes back, so the write's EPIPE or EFBIG is all that remains of it.
// The one policy for these signals; the printer and the export live inside it.
#pragma once

#include <signal.h>

namespace orviks {

class WriteSignalsAsErrors {
public:
    WriteSignalsAsErrors();
    ~WriteSignalsAsErrors();
    WriteSignalsAsErrors(const WriteSignalsAsErrors&) = delete;
    WriteSignalsAsErrors& operator=(const WriteSignalsAsErrors&) = delete;

private:
    sigset_t signals_;
    sigset_t already_pending_;
    sigset_t old_mask_;
};

}  // namespace orviks
