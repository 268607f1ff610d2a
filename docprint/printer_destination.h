// The printer of LSTOUT, chosen by the PRN setting:
//   unset, empty or blanks only   appended to PRN.TXT in the current directory
//   "-"              standard output
//   "|command"       the standard input of /bin/sh -c command
//   anything else    appended to that file or device
// Writing never ends the program: a broken pipe, a full disk or a printer
// command that fails is reported as a printer failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace lstout {

inline constexpr const char* kDefaultPrinterFile = "PRN.TXT";

class Printer {
public:
    // Opens the printer named by `setting` (nullptr when PRN is unset);
    // "-" writes to `standard_output_fd`, which stays open afterwards.
    // Returns nullptr when the printer cannot be opened.
    static std::unique_ptr<Printer> open(const char* setting, int standard_output_fd);

    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer();

    // Queues bytes for the printer, sending them when enough have gathered.
    // Returns false once anything could not be written; later writes are then
    // dropped.
    bool write(std::string_view bytes);

    // Sends what is queued, closes the printer and, for a printer command,
    // waits for it. Returns true only when every byte was taken and the
    // command ended with status 0.
    bool finish();

    // Whether the printer is the file or device `input` (same device and
    // inode), so that a document is never printed into itself.
    bool is_same_file_as(const struct stat& input) const;

private:
    Printer(int fd, bool owns_fd, pid_t command) : fd_(fd), owns_fd_(owns_fd), command_(command) {}
    bool flush();
    void release();  // closes the descriptor and reaps the command, reporting nothing
    bool close_descriptor();
    bool wait_for_command();

    int fd_;
    bool owns_fd_;
    pid_t command_;  // -1 when the printer is no command
    bool failed_ = false;
    std::string pending_;
};

}  // namespace lstout
