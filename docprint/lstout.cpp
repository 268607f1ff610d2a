// LSTOUT's run: the usage line, opening the input and then the printer,
// refusing an input that is the printer itself, copying the document and the
// closing console message with its exit status.
#include "docprint/lstout.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lstout {

namespace {

void say(int fd, std::string_view text) {
    // The console message is the last thing of the run; a console that
    // cannot take it changes nothing else.
    while (!text.empty()) {
        ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

// The open input document; closed when it goes.
class InputFile {
public:
    explicit InputFile(const char* name) {
        do {
            fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0 && ::fstat(fd_, &status_) != 0) close();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    // Open and readable as a document: a directory opens but holds no text.
    bool usable() const { return fd_ >= 0 && !S_ISDIR(status_.st_mode); }
    int fd() const { return fd_; }
    const struct stat& status() const { return status_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    struct stat status_ {};
};

}  // namespace

bool is_page_marker(std::string_view line) {
    return line.size() >= 2 && line[0] == ';' && line[1] == '/';
}

PrintOutcome print_document(LineReader& reader, Printer& printer) {
    for (;;) {
        LineStatus status = reader.read_line();
        if (status == LineStatus::end_of_input) break;
        if (status == LineStatus::read_error) return PrintOutcome::input_error;
        bool written = is_page_marker(reader.line())
                           ? printer.write("\f")
                           : printer.write(reader.line()) && printer.write("\r\n");
        if (!written) return PrintOutcome::printer_error;
    }
    return printer.write("\f") ? PrintOutcome::printed : PrintOutcome::printer_error;
}

int run_lstout(int argc, const char* const* argv, const char* prn_setting,
               ConsoleStreams streams) {
    std::signal(SIGPIPE, SIG_IGN);
    const bool printer_is_output = prn_setting != nullptr && std::string_view(prn_setting) == "-";
    const int console = printer_is_output ? streams.error_fd : streams.output_fd;

    // Without an argument the usage line is shown and the empty name then
    // fails to open, as any missing file does.
    const char* name = argc > 1 ? argv[1] : "";
    if (argc < 2) say(console, kUsageMessage);

    InputFile input(name);
    if (!input.usable()) {
        say(console, kInputErrorMessage);
        return kExitInputError;
    }

    std::unique_ptr<Printer> printer = Printer::open(prn_setting, streams.output_fd);
    if (!printer || printer->is_same_file_as(input.status())) {
        // A document printed into itself would grow until the disk is full.
        say(console, kPrinterErrorMessage);
        return kExitPrinterError;
    }

    DescriptorSource source(input.fd());
    LineReader reader(source);
    PrintOutcome outcome = print_document(reader, *printer);
    input.close();
    bool printer_done = printer->finish();

    if (outcome == PrintOutcome::input_error) {
        say(console, kInputErrorMessage);
        return kExitInputError;
    }
    if (outcome == PrintOutcome::printer_error || !printer_done) {
        say(console, kPrinterErrorMessage);
        return kExitPrinterError;
    }
    say(console, kPrintedMessage);
    return kExitPrinted;
}

}  // namespace lstout
