// The printer destination shared by the daily report and the calendar.
// The environment variable PRN chooses where printed bytes go:
//   unset or empty  appended to PRN.TXT in the current directory
//   "-"             standard output (a failure in the full-screen program)
//   "|command"      the standard input of `/bin/sh -c command`
//   anything else   appended to that file or device
// Lines end with CR LF and a page break is one form feed. Every failure (the
// destination cannot be opened or written, the command stops reading or exits
// with a status other than 0) is reported, never taken for a success; a broken
// pipe and a file grown past its size limit never end the program.
//
// A printer file is locked (flock) from the open to the close, so that two
// programs appending to one file never mix their printouts; a printout that
// fails part way is cut off again, the file going back to its size before it.
// Every wait (for the lock, for room in a pipe or device, for the command to
// end) gives up when termination is requested, ending the command.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "reports/report_outcome.h"

namespace orviks {

// What a printer says when a termination request made it give up.
inline constexpr const char* kPrintingInterrupted = "printing was interrupted";

class Printer {
public:
    // Opens the destination named by PRN, waiting for a printer file's lock.
    // A PRN file that reaches data_file or one of its companion files is
    // refused, and so is standard output sent onto one of them (an empty
    // data_file protects nothing). On failure returns nullptr and sets error
    // to a message naming the printer.
    static std::unique_ptr<Printer> open(PrinterUse use, const std::string& data_file,
                                         std::string& error);

    // The line's bytes, then CR LF. The bytes are collected and sent in
    // blocks: false means an earlier block already failed; close() tells
    // whether everything arrived.
    bool write_line(std::string_view line);
    // One form feed.
    bool page_eject();
    // A form feed followed by the line and CR LF (the first line of a new page).
    bool write_line_after_page_eject(std::string_view line);

    // Flushes everything and, for a command, waits for it to end; a write that
    // failed earlier, a failed flush, a command's non-zero exit status or a
    // termination request makes this false, with error naming the printer
    // (a failed printout to a file is cut off again first, and the message
    // says so). Call once; later calls return the first result.
    bool close(std::string& error);

    // Closes the destination if close() was not called (any failure is lost).
    ~Printer();

    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The name of the printer in messages: the PRN text, or PRN.TXT.
    const std::string& name() const { return name_; }

private:
    enum class Kind { file, standard_output, command };
    Printer(Kind kind, std::string name, int fd, int child_pid, long long start_size);

    bool write_bytes(std::string_view bytes);
    bool flush_buffer();
    void note_failure(std::string message);
    // A failed printout to a regular file: back to the file's size before it.
    void cut_back();

    Kind kind_;
    std::string name_;
    int fd_ = -1;
    int child_pid_ = -1;
    long long start_size_ = -1;  // of a regular printer file when it was locked; -1 otherwise
    bool closed_ = false;
    bool failed_ = false;
    bool close_result_ = true;
    std::string failure_;
    std::string buffer_;  // bytes not yet written, sent in blocks
};

// The line without its trailing spaces (the reports send their lines so).
std::string_view without_trailing_spaces(std::string_view line);

}  // namespace orviks
