// The printer command of PRN="|command": `/bin/sh -c command` started with a
// pipe to its standard input, and the wait for it to end, which a termination
// request cuts short by ending the command.
#pragma once

#include <string>

#include "reports/report_outcome.h"

namespace orviks {

// How long one wait of the printer lasts at most before it looks at the
// termination request again (a signal ends the wait at once).
inline constexpr int kPrinterWaitSliceMs = 100;

// Sleeps up to milliseconds, less when a signal arrives.
void wait_briefly(int milliseconds);

// Starts the command. write_fd is the non-blocking write end of the pipe to
// its standard input. In the full-screen program the command's output and
// errors go to /dev/null, so that they never land on the screen. On failure
// error_text says why.
bool start_printer_command(const std::string& command, PrinterUse use, int& write_fd, int& child_pid,
                           std::string& error_text);

// Waits for the command to end: its failure as a text ("the command exited
// with status 1", "lp: not found"), or an empty text. On a termination
// request the command is ended instead (SIGTERM, then SIGKILL when it
// lingers) and the text is kPrintingInterrupted.
std::string wait_for_printer_command(int child_pid, const std::string& command);

}  // namespace orviks
