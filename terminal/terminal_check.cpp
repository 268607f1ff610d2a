// The terminal check: the terminal description is read into a throwaway
// terminal of the library, asked for cursor addressing and freed again.
#include "terminal/terminal_check.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace orviks {

namespace {

constexpr const char* kNoTerminalMessage =
    "the full-screen program needs a terminal on standard input and standard output";
constexpr const char* kUnusableTypeMessage = "the terminal type is unknown or unusable (TERM=";

bool has_cursor_addressing(const char* term) {
    TERMINAL* const previous = cur_term;
    int result = 0;
    if (setupterm(term, STDOUT_FILENO, &result) != OK) {
        set_curterm(previous);
        return false;
    }
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup;
    del_curterm(set_curterm(previous));
    return addressing;
}

}  // namespace

std::optional<std::string> terminal_refusal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return kNoTerminalMessage;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || !has_cursor_addressing(term))
        return std::string(kUnusableTypeMessage) + (term != nullptr ? term : "") + ")";
    return std::nullopt;
}

}  // namespace orviks
