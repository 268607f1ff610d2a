// The terminal check, with standard input and output on a pseudo-terminal (or
// not) and TERM set to each kind of terminal: the usable ones pass, the others
// get their message, and the console refuses to start with the same one.
#include "terminal/terminal_check.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "terminal/terminal_console.h"

#include <term.h>  // last: its capability names are macros (columns, lines, ...)

namespace orviks {
namespace {

constexpr const char* kNoTerminal =
    "the full-screen program needs a terminal on standard input and standard output";

// Runs `body` with TERM as given (null: unset) and standard input and output
// on a new pseudo-terminal, or on /dev/null when `on_terminal` is false; both
// are put back afterwards.
void with_terminal(const char* term, bool on_terminal, const std::function<void()>& body) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const int device = on_terminal ? slave : open("/dev/null", O_RDWR);
    ASSERT_GE(device, 0);
    const char* saved = std::getenv("TERM");
    const std::string saved_term = saved != nullptr ? saved : "";
    std::fflush(stdout);
    const int saved_input = dup(STDIN_FILENO), saved_output = dup(STDOUT_FILENO);
    dup2(device, STDIN_FILENO);
    dup2(device, STDOUT_FILENO);
    if (term != nullptr)
        setenv("TERM", term, 1);
    else
        unsetenv("TERM");

    body();

    std::fflush(stdout);
    dup2(saved_input, STDIN_FILENO);
    dup2(saved_output, STDOUT_FILENO);
    close(saved_input);
    close(saved_output);
    if (saved != nullptr)
        setenv("TERM", saved_term.c_str(), 1);
    else
        unsetenv("TERM");
    if (device != slave) close(device);
    close(slave);
    close(master);
}

std::optional<std::string> refusal_with(const char* term, bool on_terminal = true) {
    std::optional<std::string> refusal;
    TERMINAL* const before = cur_term;
    TERMINAL* after = nullptr;
    with_terminal(term, on_terminal, [&] {
        refusal = terminal_refusal();
        after = cur_term;
    });
    EXPECT_EQ(after, before) << "the library's current terminal changed";
    return refusal;
}

TEST(TerminalRefusal, UsableTerminalsPassAndTheOthersGetTheirMessage) {
    struct Case {
        const char* term;
        bool on_terminal;
        std::optional<std::string> refusal;
    };
    const std::string unusable = "the terminal type is unknown or unusable (TERM=";
    const Case cases[] = {
        {"xterm-256color", true, std::nullopt},
        {"tmux-256color", true, std::nullopt},
        {"screen", true, std::nullopt},
        {"linux", true, std::nullopt},
        {"vt100", true, std::nullopt},
        {nullptr, true, unusable + ")"},  // TERM unset
        {"", true, unusable + ")"},
        {"dumb", true, unusable + "dumb)"},  // no cursor addressing
        {"no-such-terminal", true, unusable + "no-such-terminal)"},
        {"xterm-256color", false, kNoTerminal},
        {nullptr, false, kNoTerminal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal_with(c.term, c.on_terminal), c.refusal)
            << "TERM=" << (c.term ? c.term : "(unset)") << (c.on_terminal ? "" : " without a terminal");
}

TEST(TerminalRefusal, TheConsoleRefusesToStartWithTheSameMessage) {
    for (const char* term : {"dumb", "no-such-terminal"}) {
        std::string message;
        with_terminal(term, true, [&] {
            try {
                TerminalConsole console;
                message = "started";
            } catch (const std::runtime_error& refused) {
                message = refused.what();
            }
        });
        EXPECT_EQ(message, std::string("the terminal type is unknown or unusable (TERM=") + term + ")");
    }
}

}  // namespace
}  // namespace orviks
