// The printer destination shared by the daily report and the calendar.
// The environment variable PRN chooses where printed bytes go:
//   unset or empty  appended to PRN.TXT in the current directory
//   "-"             standard output (a failure in the full-screen program)
//   "|command"      the standard input of `/bin/sh -c command`
//   anything else   appended to that file or device
// A PRN of blanks only is unset. The printed lines are code page 437 bytes,
// as the records hold them; they reach the printer in UTF-8, or as they are
// with PRN_CHARSET=cp437 (PRN_CHARSET=utf-8, empty or unset: UTF-8).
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

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "reports/line_sink.h"
#include "reports/report_outcome.h"

namespace orviks {

// What a printer says when a termination request made it give up.
inline constexpr const char* kPrintingInterrupted = "printing was interrupted";

// Why a printer failed: the printer as messages name it (the PRN text, or
// PRN.TXT) and what went wrong.
struct PrinterFailure {
    std::string printer;
    std::string reason;
    bool command = false;  // the printer is a command (PRN="|...")

    // The one wording of the failure: "PRN.TXT: Permission denied",
    // "|lp -d office: the command exited with status 1".
    std::string message() const { return printer + ": " + reason; }
    // The same in few words, for a place with little room: a command's
    // failure without the command line, which the user set.
    std::string brief() const { return command ? reason : message(); }
};

class Printer final : public LineSink {
public:
    // Opens the destination named by PRN, waiting for a printer file's lock.
    // A PRN file that reaches data_file or one of its companion files is
    // refused, and so is standard output sent onto one of them (an empty
    // data_file protects nothing), and so is a PRN_CHARSET the printer does
    // not know. On failure returns nullptr and says why in failure.
    static std::unique_ptr<Printer> open(PrinterUse use, const std::string& data_file,
                                         PrinterFailure& failure);

    // The line's bytes (in UTF-8 unless PRN_CHARSET=cp437), then CR LF. The
    // bytes are collected and sent in blocks: false means an earlier block
    // already failed; close() tells whether everything arrived.
    bool write_line(std::string_view line) override;
    // One form feed.
    bool page_eject() override;
    // A form feed followed by the line and CR LF (the first line of a new page).
    bool write_line_after_page_eject(std::string_view line);

    // Flushes everything and, for a command, waits for it to end; a write that
    // failed earlier, a failed flush, a command's non-zero exit status or a
    // termination request makes this false, with the failure (a failed
    // printout to a file is cut off again first, and the reason says so).
    // Call once; later calls return the first result.
    bool close(PrinterFailure& failure);

    // Closes the destination if close() was not called (any failure is lost).
    ~Printer() override;

    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The name of the printer in messages: the PRN text, or PRN.TXT.
    const std::string& name() const { return name_; }

private:
    enum class Kind { file, standard_output, command };
    Printer(Kind kind, std::string name, int fd, int child_pid, long long start_size, bool in_utf8);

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
    bool reader_stopped_ = false;  // a write met a broken pipe
    bool close_result_ = true;
    bool in_utf8_ = true;  // the lines' code page bytes are sent as UTF-8
    std::string failure_;  // the reason
    std::string buffer_;  // bytes not yet written, sent in blocks
};

// The printer named by PRN as a line sink that opens it only when the first
// line or page eject comes, so that a report which fails before it prints
// (a data file that cannot be read) leaves no trace on the printer.
class PrinterOnFirstLine final : public LineSink {
public:
    PrinterOnFirstLine(PrinterUse use, std::string data_file) : use_(use), data_file_(std::move(data_file)) {}

    bool write_line(std::string_view line) override { return opened() && printer_->write_line(line); }
    bool page_eject() override { return opened() && printer_->page_eject(); }

    // Closes the printer if it was opened; false with the failure when the
    // open, a write or the close failed.
    bool close(PrinterFailure& failure);

private:
    bool opened();

    PrinterUse use_;
    std::string data_file_;
    std::unique_ptr<Printer> printer_;
    bool open_failed_ = false;
    PrinterFailure open_failure_;
};

// Prints a report (`print`, given the printer as its sink) onto the printer
// named by PRN, which may not reach `data_file` (empty: nothing to protect),
// and closes it. The outcome is the report's, a printer failure told in the
// printer's own words (its brief form too), and interrupted when termination
// was requested.
ReportOutcome print_on_printer(PrinterUse use, const std::string& data_file,
                               const std::function<ReportOutcome(LineSink&)>& print);

// A failed outcome becomes interrupted when termination was requested.
ReportOutcome with_termination_noted(ReportOutcome outcome);

}  // namespace orviks
