// The printer destination shared by the daily report and the calendar.
// The environment variable PRN chooses where printed bytes go:
//   unset or empty  appended to PRN.TXT in the current directory
//   "-"             standard output (a failure in the full-screen program)
//   "|command"      the standard input of `/bin/sh -c command`
//   anything else   appended to that file or device
// Lines end with CR LF and a page break is one form feed. Every failure (the
// destination cannot be opened or written, the command stops reading or exits
// with a status other than 0) is reported, never taken for a success; a broken
// pipe never ends the program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "reports/report_outcome.h"

namespace orviks {

class Printer {
public:
    // Opens the destination named by PRN. On failure returns nullptr and sets
    // error to a message naming the printer.
    static std::unique_ptr<Printer> open(PrinterUse use, std::string& error);

    // The line's bytes, then CR LF. The bytes are collected and sent in
    // blocks: false means an earlier block already failed; close() tells
    // whether everything arrived.
    bool write_line(std::string_view line);
    // One form feed.
    bool page_eject();
    // A form feed followed by the line and CR LF (the first line of a new page).
    bool write_line_after_page_eject(std::string_view line);

    // Flushes everything and, for a command, waits for it to end; a write that
    // failed earlier, a failed flush or a command's non-zero exit status makes
    // this false, with error naming the printer. Call once; later calls return
    // the first result.
    bool close(std::string& error);

    // Closes the destination if close() was not called (any failure is lost).
    ~Printer();

    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The name of the printer in messages: the PRN text, or PRN.TXT.
    const std::string& name() const { return name_; }

private:
    enum class Kind { file, standard_output, command };
    Printer(Kind kind, std::string name, int fd, int child_pid);

    bool write_bytes(std::string_view bytes);
    bool flush_buffer();
    void note_failure(std::string message);

    Kind kind_;
    std::string name_;
    int fd_ = -1;
    int child_pid_ = -1;
    bool closed_ = false;
    bool failed_ = false;
    bool close_result_ = true;
    std::string failure_;
    std::string buffer_;  // bytes not yet written, sent in blocks
};

// The line without its trailing spaces (the reports send their lines so).
std::string_view without_trailing_spaces(std::string_view line);

}  // namespace orviks
