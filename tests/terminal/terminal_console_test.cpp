// The terminal console on a pseudo-terminal: a child process runs it and
// reports the key codes it reads, while this process plays the terminal,
// typing byte sequences as terminals send them, resizing the window and
// sending signals. Also: without a terminal the console refuses to start.
// A signal is sent to the child by the parent; a pair sent while the child is
// stopped arrives back to back when it continues.
#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace orviks {
namespace {

using namespace std::chrono_literals;

// What the child reports through its pipe, one int each.
constexpr int kReady = -1000;          // the console has started
constexpr int kInterruptedBase = -500; // -500 - N: ConsoleInterrupted{N}
constexpr int kRestoredModes = -2000;  // after the console: line mode and echo are back

// One step of the terminal's side: bytes to type, a new window size, or a
// signal for the child, each followed by a pause.
struct Step {
    std::string bytes;
    int rows = 0, columns = 0;  // resize when rows > 0
    int signal_number = 0;
    std::chrono::milliseconds pause = 20ms;
};
Step type(std::string bytes, std::chrono::milliseconds pause = 20ms) {
    return {std::move(bytes), 0, 0, 0, pause};
}
Step resize(int rows, int columns) { return {"", rows, columns, 0, 150ms}; }
Step send_signal(int number) { return {"", 0, 0, number, 60ms}; }

class PseudoTerminal {
public:
    // Starts a child on a new pseudo-terminal of 25 x 80 that reads `keys`
    // key codes from a TerminalConsole and reports each.
    PseudoTerminal(const char* term, int keys) {
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        winsize size{25, 80, 0, 0};
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            close(report[0]);
            run_child(term, keys, report[1]);
        }
        close(report[1]);
        report_ = report[0];
        fcntl(master_, F_SETFL, O_NONBLOCK);
        EXPECT_EQ(next_report(), kReady);
    }
    ~PseudoTerminal() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(master_);
        close(report_);
    }

    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (!step.bytes.empty()) {
                EXPECT_EQ(write(master_, step.bytes.data(), step.bytes.size()),
                          static_cast<ssize_t>(step.bytes.size()));
            }
            if (step.rows > 0) {
                winsize size{static_cast<unsigned short>(step.rows),
                             static_cast<unsigned short>(step.columns), 0, 0};
                ioctl(master_, TIOCSWINSZ, &size);
            }
            if (step.signal_number != 0) kill(child_, step.signal_number);
            drain_for(step.pause);
        }
    }

    // The reports until the child ends (or five seconds pass).
    std::vector<int> reports() {
        std::vector<int> all;
        for (int value; (value = next_report()) != kEnd;) all.push_back(value);
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == 0) {  // still waiting for a key
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
        }
        child_ = -1;
        status_ = status;
        return all;
    }

    const std::string& output() const { return output_; }
    // The child's wait status, once reports() has seen it end.
    int status() const { return status_; }
    // The terminal modes the child left behind (the pair shares them).
    termios modes() const {
        termios modes{};
        tcgetattr(master_, &modes);
        return modes;
    }

private:
    static constexpr int kEnd = -99999;

    [[noreturn]] static void run_child(const char* term, int keys, int report) {
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        auto send = [report](int value) {
            if (write(report, &value, sizeof value) != sizeof value) _exit(3);
        };
        try {
            TerminalConsole console;
            send(kReady);
            for (int i = 0; i < keys; ++i) send(console.read_key());
        } catch (const ConsoleInterrupted& interrupted) {
            send(kInterruptedBase - interrupted.signal_number);
        } catch (...) {
            _exit(2);
        }
        termios modes{};
        if (tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) &&
            (modes.c_lflag & ECHO))
            send(kRestoredModes);
        _exit(0);
    }

    // Reads what the child draws, so that it never blocks on a full terminal.
    void drain_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 10) > 0) drain();
        }
    }
    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) output_.append(buffer, n);
    }

    int next_report() {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(ready, 2, 20) <= 0) continue;
            if (ready[1].revents & POLLIN) drain();
            if (ready[0].revents & (POLLIN | POLLHUP)) {
                int value = 0;
                if (read(report_, &value, sizeof value) != sizeof value) return kEnd;
                return value;
            }
        }
        ADD_FAILURE() << "the child reported nothing for five seconds (waiting for a key?)";
        return kEnd;
    }

    pid_t child_ = -1;
    int status_ = 0;
    int master_ = -1;
    int report_ = -1;
    std::string output_;
};

std::vector<int> read_keys(const char* term, int keys, const std::vector<Step>& steps) {
    PseudoTerminal terminal(term, keys);
    terminal.play(steps);
    return terminal.reports();
}

std::vector<int> then_restored(std::vector<int> codes) {
    codes.push_back(kRestoredModes);
    return codes;
}

TEST(TerminalConsoleKeys, SequencesAsTerminalsSendThem) {
    for (const char* term : {"tmux-256color", "xterm-256color", "screen", "linux"}) {
        const std::vector<int> keys = read_keys(
            term, 20,
            {
                type("\033OM"),          // keypad Enter (not in every description)
                type("\033[Z"),          // Shift+Tab
                type("\033[A"),          // Up (normal cursor mode)
                type("\033OB"),          // Down (application mode)
                type("\033OP"),          // F1
                type("\033[21~"),        // F10
                type("\033[3~"),         // Delete
                type("\x7f"), type("\x08"),  // Backspace either way
                type("\r"),              // Enter
                type(std::string(1, '\0')),  // Ctrl+2
                type("\xc3\xa9"),        // é typed in UTF-8: byte 82
                type("\033[3;5~z"),      // an unknown sequence, ignored; then z
            });
        EXPECT_EQ(keys, then_restored({13, 0, 15, 0, 72, 0, 80, 0, 59, 0, 68, 0, 83, 8, 8, 13, 0,
                                       3, 0x82, 'z'}))
            << term;
    }
}

TEST(TerminalConsoleKeys, EscAloneAndEscBeforeAKey) {
    const std::vector<int> keys = read_keys(
        "tmux-256color", 4,
        {
            type("\033", 200ms),  // Esc alone: answered after the short wait
            type("\033a"),        // Esc and a key at once: both, in order
            type("q"),
        });
    EXPECT_EQ(keys, then_restored({27, 27, 'a', 'q'}));
}

TEST(TerminalConsoleKeys, NoKeyActsWhileTheTerminalIsTooSmall) {
    PseudoTerminal terminal("tmux-256color", 2);
    terminal.play({
        type("a"),
        resize(24, 80),
        type("b"),  // dropped: the screen cannot be shown
        resize(25, 79),
        type("c"),  // dropped as well
        resize(25, 80),
        type("d"),
    });
    EXPECT_EQ(terminal.reports(), then_restored({'a', 'd'}));
    // The notice says the size of each moment.
    EXPECT_NE(terminal.output().find(
                  "80x24 is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit"),
              std::string::npos);
    EXPECT_NE(terminal.output().find(terminal_too_small_notice(79, 25)), std::string::npos);
}

// A character that code page 437 does not hold at 80-FF gives no key, and the
// console rings the bell for it: the next key read is the one after.
TEST(TerminalConsoleKeys, ACharacterWithoutACodePageByteRingsTheBell) {
    PseudoTerminal terminal("tmux-256color", 2);
    terminal.play({
        type("\xe2\x82\xac"),      // €
        type("\xf0\x9f\x98\x80"),  // an emoji
        type("\xe2\x99\xaa"),      // the note of byte 0D, not Enter
        type("\xc3\xbc"),          // ü: byte 81
        type("x"),
    });
    EXPECT_EQ(terminal.reports(), then_restored({0x81, 'x'}));
    const std::string& output = terminal.output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 3) << "one bell for each";
}

TEST(TerminalConsoleSignals, EveryTerminatingSignalEndsTheKeyWaitAndRestoresTheTerminal) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGSYS,
                              SIGTRAP, SIGVTALRM, SIGPROF}) {
        PseudoTerminal terminal("tmux-256color", 5);
        terminal.play({type("x"), send_signal(signal_number)});
        EXPECT_EQ(terminal.reports(), then_restored({'x', kInterruptedBase - signal_number}))
            << "signal " << signal_number;
        // Left the alternate screen: the terminal shows the shell's screen again.
        EXPECT_NE(terminal.output().rfind("\033[?1049l"), std::string::npos);
    }
}

TEST(TerminalConsoleSignals, ABrokenPipeOrAFileTooLargeEndsNothing) {
    PseudoTerminal terminal("tmux-256color", 2);
    terminal.play({type("a"), send_signal(SIGPIPE), send_signal(SIGXFSZ), type("b")});
    EXPECT_EQ(terminal.reports(), then_restored({'a', 'b'}));
}

// Two terminating signals back to back (sent while the child is stopped): the
// second ends the program at once, with its own 128 + N, the terminal handed
// back by the bytes kept for a crash and the saved modes.
TEST(TerminalConsoleSignals, ASecondSignalEndsAtOnce) {
    PseudoTerminal terminal("tmux-256color", 5);
    terminal.play({type("x"), send_signal(SIGSTOP), send_signal(SIGINT), send_signal(SIGTERM),
                   send_signal(SIGCONT)});
    EXPECT_EQ(terminal.reports(), std::vector<int>{'x'}) << "nothing after the key: no unwinding";
    EXPECT_TRUE(WIFEXITED(terminal.status())) << terminal.status();
    EXPECT_EQ(WEXITSTATUS(terminal.status()), 128 + SIGTERM);
    EXPECT_NE(terminal.output().rfind("\033[?1049l"), std::string::npos);
    const termios modes = terminal.modes();
    EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
}

// A terminal without an alternate screen is cleared by the bytes kept for a
// crash too, the cursor put at its bottom left: the last bytes written.
TEST(TerminalConsoleSignals, ASecondSignalClearsATerminalWithoutAlternateScreen) {
    PseudoTerminal terminal("linux", 5);
    terminal.play({type("x"), send_signal(SIGSTOP), send_signal(SIGINT), send_signal(SIGTERM),
                   send_signal(SIGCONT)});
    EXPECT_EQ(terminal.reports(), std::vector<int>{'x'});
    const std::string& output = terminal.output();
    const std::string clear_then_bottom_left = "\033[H\033[J\033[25;1H";
    ASSERT_GE(output.size(), clear_then_bottom_left.size());
    EXPECT_EQ(output.substr(output.size() - clear_then_bottom_left.size()), clear_then_bottom_left);
}

TEST(TerminalConsoleStart, RefusedWithoutATerminal) {
    const int saved_input = dup(STDIN_FILENO);
    const int null_input = open("/dev/null", O_RDONLY);
    ASSERT_GE(null_input, 0);
    dup2(null_input, STDIN_FILENO);
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);

    EXPECT_THROW(TerminalConsole console, std::runtime_error);

    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    close(null_input);
}

}  // namespace
}  // namespace orviks
