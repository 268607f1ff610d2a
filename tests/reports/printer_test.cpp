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
    bool opened = false;
    bool closed = false;
    std::string error;
};

PrintResult print_lines(PrinterUse use, std::initializer_list<std::string_view> lines,
                        const std::string& data_file = "") {
    PrintResult result;
    std::unique_ptr<Printer> printer = Printer::open(use, data_file, result.error);
    if (!printer) return result;
    result.opened = true;
    for (std::string_view line : lines) printer->write_line(line);
    printer->page_eject();
    result.closed = printer->close(result.error);
    return result;
}

class PrinterTest : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
};

TEST_F(PrinterTest, UnsetOrEmptyPrnAppendsToPrnTxtInTheCurrentDirectory) {
    {
        ScopedEnvironment prn("PRN", std::nullopt);
        PrintResult first = print_lines(PrinterUse::full_screen, {"first", ""});
        EXPECT_TRUE(first.closed) << first.error;
    }
    {
        ScopedEnvironment prn("PRN", "");
        PrintResult second = print_lines(PrinterUse::batch, {"second"});
        EXPECT_TRUE(second.closed) << second.error;
    }
    EXPECT_EQ(read_file("PRN.TXT"), "first\r\n\r\n\fsecond\r\n\f");
}

TEST_F(PrinterTest, ANamedFileIsAppendedToNeverTruncated) {
    write_file("printout", "earlier\r\n");
    ScopedEnvironment prn("PRN", (directory.path() / "printout").string());
    {
        std::string error;
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::full_screen, "", error);
        ASSERT_TRUE(printer) << error;
        EXPECT_TRUE(printer->write_line("title"));
        EXPECT_TRUE(printer->write_line_after_page_eject("next page"));
        EXPECT_TRUE(printer->close(error)) << error;
    }
    EXPECT_EQ(read_file("printout"), "earlier\r\ntitle\r\n\fnext page\r\n");
    EXPECT_FALSE(std::filesystem::exists("PRN.TXT"));
}

TEST_F(PrinterTest, ManyLinesArriveWhole) {
    ScopedEnvironment prn("PRN", "big");
    std::string line(79, 'x');
    std::string error;
    {
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
        ASSERT_TRUE(printer) << error;
        for (int i = 0; i < 2000; ++i) ASSERT_TRUE(printer->write_line(line));
        ASSERT_TRUE(printer->close(error)) << error;
    }
    EXPECT_EQ(read_file("big").size(), 2000u * 81u);
}

TEST_F(PrinterTest, AnUnwritablePathIsAnErrorNamingItAndTheSystemsReason) {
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
        EXPECT_NE(result.error.find(c.path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST_F(PrinterTest, AWriteThatFailsIsReportedAtTheClose) {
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
    EXPECT_NE(result.error.find("\"-\""), std::string::npos) << result.error;
    EXPECT_EQ(output.text(), "");
}

TEST_F(PrinterTest, APipeFeedsTheCommandsStandardInput) {
    ScopedEnvironment prn("PRN", "|cat > piped; echo done >> piped");
    PrintResult result = print_lines(PrinterUse::full_screen, {"one", "two"});
    EXPECT_TRUE(result.closed) << result.error;
    // close() waited for the command: its last step is already there.
    EXPECT_EQ(read_file("piped"), "one\r\ntwo\r\n\fdone\n");
}

TEST_F(PrinterTest, ACommandsOwnOutputIsDiscardedOnlyInTheFullScreenProgram) {
    ScopedEnvironment prn("PRN", "|cat");
    {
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
    ScopedEnvironment prn("PRN", "|cat > /dev/null; exit 3");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(result.closed);
    EXPECT_NE(result.error.find("|cat > /dev/null; exit 3"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("status 3"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, ACommandThatIsNotFoundSaysSo) {
    for (PrinterUse use : {PrinterUse::full_screen, PrinterUse::batch}) {
        ScopedEnvironment prn("PRN", "|no-such-printer-command-here");
        PrintResult result = print_lines(use, {"line"});
        EXPECT_FALSE(result.opened && result.closed);
        EXPECT_NE(result.error.find("|no-such-printer-command-here"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("the printer command was not found"), std::string::npos) << result.error;
    }
}

TEST_F(PrinterTest, ABarBarWithoutACommandIsRefused) {
    ScopedEnvironment prn("PRN", "| ");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find("no command"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, ACommandThatStopsReadingIsAFailureNotTheEndOfTheProgram) {
    // The command reads ten bytes and exits successfully; far more than a
    // pipe holds is written after it, so the writes meet a broken pipe.
    ScopedEnvironment prn("PRN", "|head -c 10 > /dev/null");
    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error;
    const std::string line(200, 'x');
    bool all_written = true;
    for (int i = 0; i < 5000 && all_written; ++i) all_written = printer->write_line(line);
    EXPECT_FALSE(all_written);
    EXPECT_FALSE(printer->close(error));
    EXPECT_NE(error.find("stopped reading"), std::string::npos) << error;

    // No SIGPIPE is left pending or blocked behind.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

TEST_F(PrinterTest, AClosedPrinterGivesTheSameAnswerAgain) {
    ScopedEnvironment prn("PRN", "|exit 1");
    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error;
    EXPECT_FALSE(printer->close(error));
    std::string again;
    EXPECT_FALSE(printer->close(again));
    EXPECT_EQ(again, error);
    EXPECT_FALSE(printer->write_line("after the close"));
}

// A terminating signal to this thread after a delay, as the terminal's
// handler takes it: no call is restarted, and the handler only makes the
// termination request. The request is forgotten again at the end of the scope.
class TerminationSignalLater {
public:
    explicit TerminationSignalLater(std::chrono::milliseconds delay) {
        struct sigaction action {};
        action.sa_handler = [](int signal_number) { request_termination(signal_number); };
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
        const pthread_t target = pthread_self();
        sender_ = std::thread([target, delay] {
            std::this_thread::sleep_for(delay);
            pthread_kill(target, SIGUSR1);
        });
    }
    ~TerminationSignalLater() {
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
    explicit ForeignLock(const fs::path& path) : fd_(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644)) {
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
    }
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
    ScopedEnvironment prn("PRN",
                          "|trap 'echo ended > command.ended; exit 1' TERM; for i in $(seq 20); do sleep 1; done");
    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::full_screen, "", error);
    ASSERT_TRUE(printer) << error;
    TerminationSignalLater signal(std::chrono::milliseconds(300));
    const std::string line(200, 'x');
    bool all_written = true;
    for (int i = 0; i < 20000 && all_written; ++i) all_written = printer->write_line(line);
    EXPECT_FALSE(all_written);
    EXPECT_FALSE(printer->close(error));
    EXPECT_NE(error.find("printing was interrupted"), std::string::npos) << error;
    EXPECT_EQ(read_file("command.ended"), "ended\n");
}

TEST_F(PrinterTest, AReportWaitsForAnotherProgramsLockOnThePrinterFile) {
    ScopedEnvironment prn("PRN", std::nullopt);
    ForeignLock other(directory.path() / "PRN.TXT");
    std::thread holder([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.append("the other printout\r\n");
        other.release();
    });
    PrintResult result = print_lines(PrinterUse::batch, {"ours"});
    holder.join();
    EXPECT_TRUE(result.closed) << result.error;
    EXPECT_EQ(read_file("PRN.TXT"), "the other printout\r\nours\r\n\f");
}

TEST_F(PrinterTest, ATerminationRequestEndsTheWaitForTheLock) {
    ScopedEnvironment prn("PRN", std::nullopt);
    ForeignLock other(directory.path() / "PRN.TXT");
    TerminationSignalLater signal(std::chrono::milliseconds(200));
    PrintResult result = print_lines(PrinterUse::batch, {"never printed"});
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find("printing was interrupted"), std::string::npos) << result.error;
    EXPECT_EQ(read_file("PRN.TXT"), "");
}

TEST(TrailingSpaces, AreCutFromTheEndOnly) {
    EXPECT_EQ(without_trailing_blanks("  a b  "), "  a b");
    EXPECT_EQ(without_trailing_blanks("     "), "");
    EXPECT_EQ(without_trailing_blanks(""), "");
    EXPECT_EQ(without_trailing_blanks("|"), "|");
}

}  // namespace
}  // namespace orviks
