// Tests of the printer destinations chosen by PRN: the default file, a named
// file, standard output, a command, and the failures of each; the lock on a
// printer file, and the waits that a termination request ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/termination.h"
#include "base/text.h"
#include "reports/printer.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

// Prints the lines with a page eject after them; the close's result and
// error come back.
struct PrintResult {
    // Stays false when open gives no printer; closed is then false too, because nothing was
    // written or closed.
    bool opened = false;
    bool closed = false;
    std::string error;  // the failure's message
    std::string brief;  // and its brief form
};

// Takes one printout through open, write, eject and close. The results of write_line and
// page_eject are not looked at, so a write that fails shows only in what close returns. The texts
// are taken after open and again after close: a refused open keeps the first pair, otherwise the
// close's pair replaces it.
PrintResult print_lines(PrinterUse use, std::initializer_list<std::string_view> lines,
                        const std::string& data_file = "") {
    PrintResult result;
    PrinterFailure failure;
    std::unique_ptr<Printer> printer = Printer::open(use, data_file, failure);
    result.error = failure.message();
    result.brief = failure.brief();
    if (!printer) return result;
    result.opened = true;
    for (std::string_view line : lines) printer->write_line(line);
    // The eject adds a form feed with no line end of its own, so printing "first" and "" leaves
    // "first\r\n\r\n\f".
    printer->page_eject();
    result.closed = printer->close(failure);
    result.error = failure.message();
    result.brief = failure.brief();
    return result;
}

class PrinterTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so each starts in a work directory of its
    // own. Relative names such as PRN.TXT or "printout" are resolved there.
    ScopedWorkDirectory directory;
};

TEST_F(PrinterTest, UnsetEmptyOrBlankPrnAppendsToPrnTxtInTheCurrentDirectory) {
    {
        // nullopt removes the variable, while "" in the next block sets it to an empty value. The
        // three blocks share one file and must run in this order, as the expected text is their
        // output joined.
        ScopedEnvironment prn("PRN", std::nullopt);
        PrintResult first = print_lines(PrinterUse::full_screen, {"first", ""});
        EXPECT_TRUE(first.closed) << first.error;
    }
    {
        ScopedEnvironment prn("PRN", "");
        PrintResult second = print_lines(PrinterUse::batch, {"second"});
        EXPECT_TRUE(second.closed) << second.error;
    }
    {
        ScopedEnvironment prn("PRN", "   ");
        PrintResult third = print_lines(PrinterUse::batch, {"third"});
        EXPECT_TRUE(third.closed) << third.error;
    }
    EXPECT_EQ(read_file("PRN.TXT"), "first\r\n\r\n\fsecond\r\n\fthird\r\n\f");
    // A blank value counts as unset and is not taken as a file name made of three blanks.
    EXPECT_FALSE(fs::exists("   "));
}

// The lines hold code page 437 bytes: UTF-8 on the printer unless
// PRN_CHARSET=cp437 asks for the bytes as they are; the line ends and the
// page eject are the same in both.
TEST_F(PrinterTest, PrintedTextIsUtf8UnlessPrnCharsetIsCp437) {
    // The literal is split after \xA4 and \x9C because a hex escape takes in every hex digit that
    // follows: "\xA4a" and "\x9C5" would each be read as one escape. \x81 needs no split, since
    // "l" is no hex digit.
    const std::string_view line = "M\x81ller Caf\x82 Espa\xA4" "a \x9C" "5 \xC9\xCD\xBB \xE1";
    // One code page byte can become several bytes here: 0x81 is printed as the two bytes C3 BC,
    // the UTF-8 form of ü.
    const std::string utf8 = "Müller Café España £5 ╔═╗ ß\r\n\f";
    const std::string cp437 = std::string(line) + "\r\n\f";
    const struct {
        std::optional<std::string> charset;
        // A reference to one of the two strings above, which therefore have to outlive the table.
        const std::string& printed;
    } cases[] = {
        {std::nullopt, utf8}, {"", utf8}, {"utf-8", utf8}, {"UTF-8", utf8}, {"utf8", utf8},
        {"cp437", cp437},     {"CP437", cp437},
    };
    ScopedEnvironment prn("PRN", "printout");
    for (const auto& c : cases) {
        ScopedEnvironment charset("PRN_CHARSET", c.charset);
        // A named file is appended to, so without this each case would also read the printouts of
        // the cases before it.
        fs::remove("printout");
        PrintResult result = print_lines(PrinterUse::batch, {line});
        EXPECT_TRUE(result.closed) << result.error;
        EXPECT_EQ(read_file("printout"), c.printed) << c.charset.value_or("(unset)");
    }
}

TEST_F(PrinterTest, APrnCharsetItDoesNotKnowIsRefused) {
    ScopedEnvironment prn("PRN", "printout");
    // Only whole known names count: "437" is refused though "cp437" is accepted, and "utf-16"
    // though "utf-8" is.
    for (const char* charset : {"latin1", "437", "utf-16"}) {
        ScopedEnvironment setting("PRN_CHARSET", charset);
        PrintResult result = print_lines(PrinterUse::batch, {"line"});
        EXPECT_FALSE(result.opened) << charset;
        EXPECT_EQ(result.error, "PRN_CHARSET=" + std::string(charset) +
                                    ": not a character set of the printer (utf-8 or cp437)");
    }
    // The refusal comes before the printer file is created, so a wrong setting leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists("printout"));
}

TEST_F(PrinterTest, ANamedFileIsAppendedToNeverTruncated) {
    write_file("printout", "earlier\r\n");
    ScopedEnvironment prn("PRN", (directory.path() / "printout").string());
    {
        PrinterFailure error;
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::full_screen, "", error);
        ASSERT_TRUE(printer) << error.message();
        EXPECT_TRUE(printer->write_line("title"));
        // The form feed goes before the text and the line end after it. With no eject at the
        // close, the file ends in "next page\r\n".
        EXPECT_TRUE(printer->write_line_after_page_eject("next page"));
        EXPECT_TRUE(printer->close(error)) << error.message();
    }
    EXPECT_EQ(read_file("printout"), "earlier\r\ntitle\r\n\fnext page\r\n");
    EXPECT_FALSE(std::filesystem::exists("PRN.TXT"));
}

TEST_F(PrinterTest, ManyLinesArriveWhole) {
    ScopedEnvironment prn("PRN", "big");
    std::string line(79, 'x');
    PrinterFailure error;
    {
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
        ASSERT_TRUE(printer) << error.message();
        for (int i = 0; i < 2000; ++i) ASSERT_TRUE(printer->write_line(line));
        ASSERT_TRUE(printer->close(error)) << error.message();
    }
    // Each line is 79 characters plus CR and LF, 81 bytes, so 2000 lines make 162,000 bytes. A
    // line lost or cut short anywhere changes the size.
    EXPECT_EQ(read_file("big").size(), 2000u * 81u);
}

TEST_F(PrinterTest, AnUnwritablePathIsAnErrorNamingItAndTheSystemsReason) {
    // The first path fails because its parent directory is missing, the second because a directory
    // cannot be opened for writing. Both are found at the open, before any line is written.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(directory.path() / "no-such-dir" / "printer").string(), "No such file or directory"},
        {directory.path().string(), "Is a directory"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment prn("PRN", c.path);
        PrintResult result = print_lines(PrinterUse::batch, {"line"});
        EXPECT_FALSE(result.opened) << c.path;
        EXPECT_EQ(result.error, c.path + ": " + c.reason);
        // For a path the brief form is the whole message. Only for a command does it leave out the
        // PRN value in front.
        EXPECT_EQ(result.brief, result.error);
    }
}

TEST_F(PrinterTest, AWriteThatFailsIsReportedAtTheClose) {
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. This parts
    // a failed write from a failed open.
    ScopedEnvironment prn("PRN", "/dev/full");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(result.closed);
    EXPECT_NE(result.error.find("/dev/full"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, DashIsStandardOutputInBatchUse) {
    ScopedEnvironment prn("PRN", "-");
    CapturedStandardOutput output(directory.path() / "stdout");
    PrintResult result = print_lines(PrinterUse::batch, {"to standard output"});
    EXPECT_TRUE(result.closed) << result.error;
    EXPECT_EQ(output.text(), "to standard output\r\n\f");
}

TEST_F(PrinterTest, DashIsRefusedInTheFullScreenProgram) {
    ScopedEnvironment prn("PRN", "-");
    CapturedStandardOutput output(directory.path() / "stdout");
    PrintResult result = print_lines(PrinterUse::full_screen, {"never shown"});
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, "-: standard output is the screen");
    EXPECT_EQ(output.text(), "");
}

TEST_F(PrinterTest, APipeFeedsTheCommandsStandardInput) {
    // cat ends only when its input does, so "done" can be written only after the printer has
    // closed its end of the pipe.
    ScopedEnvironment prn("PRN", "|cat > piped; echo done >> piped");
    PrintResult result = print_lines(PrinterUse::full_screen, {"one", "two"});
    EXPECT_TRUE(result.closed) << result.error;
    // close() waited for the command: its last step is already there.
    EXPECT_EQ(read_file("piped"), "one\r\ntwo\r\n\fdone\n");
}

TEST_F(PrinterTest, ACommandsOwnOutputIsDiscardedOnlyInTheFullScreenProgram) {
    ScopedEnvironment prn("PRN", "|cat");
    {
        // The capture has to stand before the printer is opened, because a command takes over the
        // standard output that its parent has when it is started.
        CapturedStandardOutput output(directory.path() / "stdout");
        PrintResult result = print_lines(PrinterUse::full_screen, {"hidden"});
        EXPECT_TRUE(result.closed) << result.error;
        EXPECT_EQ(output.text(), "");
    }
    {
        CapturedStandardOutput output(directory.path() / "stdout");
        PrintResult result = print_lines(PrinterUse::batch, {"shown"});
        EXPECT_TRUE(result.closed) << result.error;
        EXPECT_EQ(output.text(), "shown\r\n\f");
    }
}

TEST_F(PrinterTest, ACommandThatExitsWithAFailureIsAPrinterFailure) {
    // cat reads all its input first, so no write fails and the exit status is the only cause of
    // the failure.
    ScopedEnvironment prn("PRN", "|cat > /dev/null; exit 3");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(result.closed);
    EXPECT_EQ(result.error, "|cat > /dev/null; exit 3: the command exited with status 3");
    EXPECT_EQ(result.brief, "the command exited with status 3");
}

// The shell's "not found" and "cannot be run" name the program of a simple
// command; of a pipeline or a list, any of its programs may be the one.
TEST_F(PrinterTest, ACommandThatIsNotFoundOrCannotBeRunSaysSo) {
    write_file("not-executable", "echo never\n");
    // The program name is found past leading blanks, an assignment and exec, and it ends at a
    // redirection: "|no-such-lp>/dev/null" names no-such-lp. With a pipeline or a list the exit
    // status does not tell which program was missing, so the brief form names none.
    const struct {
        std::string prn;
        std::string brief;
    } cases[] = {
        {"|no-such-printer-command-here", "no-such-printer-command-here: not found"},
        {"|  LANG=C exec no-such-lp -d office", "no-such-lp: not found"},
        {"|no-such-lp>/dev/null", "no-such-lp: not found"},
        {"|./not-executable", "./not-executable: cannot be run"},
        {"|cat | no-such-lp", "a program it runs was not found"},
        {"|cat >/dev/null; no-such-lp", "a program it runs was not found"},
    };
    for (const auto& c : cases) {
        for (PrinterUse use : {PrinterUse::full_screen, PrinterUse::batch}) {
            ScopedEnvironment prn("PRN", c.prn);
            PrintResult result = print_lines(use, {"line"});
            // The failure may show at the open or only at the close, so the two results are tested
            // together. The message has to be the same either way.
            EXPECT_FALSE(result.opened && result.closed);
            EXPECT_EQ(result.brief, c.brief) << c.prn;
            EXPECT_EQ(result.error, c.prn + ": " + c.brief);
        }
    }
}

TEST_F(PrinterTest, ABarBarWithoutACommandIsRefused) {
    ScopedEnvironment prn("PRN", "| ");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    EXPECT_FALSE(result.opened);
    // The message repeats the PRN value as it was set, with its blank, which is why a space stands
    // before the colon.
    EXPECT_EQ(result.error, "| : no command after '|'");
}

TEST_F(PrinterTest, ACommandThatStopsReadingIsAFailureNotTheEndOfTheProgram) {
    // The command reads ten bytes and exits successfully; far more than a
    // pipe holds is written after it, so the writes meet a broken pipe.
    ScopedEnvironment prn("PRN", "|head -c 10 > /dev/null");
    PrinterFailure error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error.message();
    const std::string line(200, 'x');
    bool all_written = true;
    // Up to 5000 lines of 202 bytes, about a million bytes, against the 64 KiB a Linux pipe holds
    // by default. The loop stops at the first write that fails.
    for (int i = 0; i < 5000 && all_written; ++i) all_written = printer->write_line(line);
    EXPECT_FALSE(all_written);
    // The command itself exits with success, so this failure comes from the broken pipe and not
    // from an exit status.
    EXPECT_FALSE(printer->close(error));
    EXPECT_NE(error.message().find("stopped reading"), std::string::npos) << error.message();

    // No SIGPIPE is left pending or blocked behind.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    // With a null set pthread_sigmask changes nothing and only gives back the current mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

TEST_F(PrinterTest, AClosedPrinterGivesTheSameAnswerAgain) {
    ScopedEnvironment prn("PRN", "|exit 1");
    PrinterFailure error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error.message();
    EXPECT_FALSE(printer->close(error));
    // A fresh object, so an equal message below shows that the printer kept its failure and gave
    // it out again.
    PrinterFailure again;
    EXPECT_FALSE(printer->close(again));
    EXPECT_EQ(again.message(), error.message());
    EXPECT_FALSE(printer->write_line("after the close"));
}

// A terminating signal to this thread after a delay, as the terminal's
// handler takes it: no call is restarted, and the handler only makes the
// termination request. The request is forgotten again at the end of the scope.
class TerminationSignalLater {
public:
    explicit TerminationSignalLater(std::chrono::milliseconds delay) {
        // Zeroed flags leave out SA_RESTART, so a blocked call returns with EINTR instead of going
        // on after the handler.
        struct sigaction action {};
        action.sa_handler = [](int signal_number) { request_termination(signal_number); };
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
        // Taken here and not inside the lambda, where it would name the sender thread. The signal
        // has to reach the thread that is blocked in the print or in the wait.
        const pthread_t target = pthread_self();
        sender_ = std::thread([target, delay] {
            std::this_thread::sleep_for(delay);
            pthread_kill(target, SIGUSR1);
        });
    }
    ~TerminationSignalLater() {
        // The order matters. The join makes sure the signal has been sent while the handler is
        // still in place, as the default action of SIGUSR1 ends the process. The request is
        // cleared last, or it would also end the waits of later tests.
        sender_.join();
        sigaction(SIGUSR1, &previous_, nullptr);
        clear_termination_request();
    }

private:
    struct sigaction previous_ {};
    std::thread sender_;
};

// Another program's hold on the printer file: flock on a descriptor of its own.
class ForeignLock {
public:
    // O_CREAT lets the lock be taken before any printout has made the file. flock belongs to the
    // open file description, so this descriptor conflicts with the printer's own even within one
    // process.
    explicit ForeignLock(const fs::path& path) : fd_(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644)) {
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
    }
    // Closing the descriptor also drops the lock if release was not called.
    ~ForeignLock() { close(fd_); }
    void append(const std::string& bytes) { EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void release() { flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// The command never reads; far more than a pipe holds is printed into it.
// The signal ends the blocked print, and the close ends the command (which
// would otherwise run for twenty seconds) instead of waiting for it.
TEST_F(PrinterTest, ATerminationRequestEndsAPrintIntoACommandThatStopsReading) {
    // A shell runs a trap only after its current foreground command has ended. Twenty sleeps of
    // one second let it answer TERM within about a second, where a single long sleep would hold it
    // up to the end.
    ScopedEnvironment prn("PRN",
                          "|trap 'echo ended > command.ended; exit 1' TERM; for i in $(seq 20); do sleep 1; done");
    PrinterFailure error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::full_screen, "", error);
    ASSERT_TRUE(printer) << error.message();
    TerminationSignalLater signal(std::chrono::milliseconds(300));
    const std::string line(200, 'x');
    bool all_written = true;
    // Up to 20,000 lines of 202 bytes, about four million, so the pipe fills and a write blocks
    // until the signal comes.
    for (int i = 0; i < 20000 && all_written; ++i) all_written = printer->write_line(line);
    EXPECT_FALSE(all_written);
    EXPECT_FALSE(printer->close(error));
    EXPECT_NE(error.message().find("printing was interrupted"), std::string::npos) << error.message();
    // The file is written by the trap, so it shows both that the command got TERM and that the
    // close returned only after the trap had run.
    EXPECT_EQ(read_file("command.ended"), "ended\n");
}

TEST_F(PrinterTest, AReportWaitsForAnotherProgramsLockOnThePrinterFile) {
    ScopedEnvironment prn("PRN", std::nullopt);
    // The lock is held before the print starts, so the report has to wait about 300 milliseconds
    // for the thread below.
    ForeignLock other(directory.path() / "PRN.TXT");
    std::thread holder([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.append("the other printout\r\n");
        other.release();
    });
    PrintResult result = print_lines(PrinterUse::batch, {"ours"});
    // The thread uses the lock object by reference and has to end before that object goes out of
    // scope.
    holder.join();
    EXPECT_TRUE(result.closed) << result.error;
    // The other program's line comes first only because the report wrote nothing until the lock
    // was released.
    EXPECT_EQ(read_file("PRN.TXT"), "the other printout\r\nours\r\n\f");
}

TEST_F(PrinterTest, ATerminationRequestEndsTheWaitForTheLock) {
    ScopedEnvironment prn("PRN", std::nullopt);
    // Nothing releases this lock during the print, so only the signal can end the wait.
    ForeignLock other(directory.path() / "PRN.TXT");
    TerminationSignalLater signal(std::chrono::milliseconds(200));
    PrintResult result = print_lines(PrinterUse::batch, {"never printed"});
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find("printing was interrupted"), std::string::npos) << result.error;
    // The lock object created the file, so it exists and is empty: the interrupted report added
    // nothing.
    EXPECT_EQ(read_file("PRN.TXT"), "");
}

// Blanks in front and between words stay, and a text of blanks alone becomes empty.
TEST(TrailingSpaces, AreCutFromTheEndOnly) {
    EXPECT_EQ(without_trailing_blanks("  a b  "), "  a b");
    EXPECT_EQ(without_trailing_blanks("     "), "");
    EXPECT_EQ(without_trailing_blanks(""), "");
    EXPECT_EQ(without_trailing_blanks("|"), "|");
}

}  // namespace
}  // namespace orviks
