// Whether the full-screen program can use the terminal, found out without
// taking it: a caller can refuse a start before it creates anything.
#pragma once

#include <optional>
#include <string>

namespace orviks {

// Why the terminal cannot be used, as a message for the user; none when it
// can: standard input and standard output are terminals and TERM names a
// terminal description that the terminal library knows, with cursor
// addressing. An unset TERM, an unknown one and one without cursor addressing
// (TERM=dumb) get one message. The terminal's modes and the library's current
// terminal are left as they were.
std::optional<std::string> terminal_refusal();

}  // namespace orviks
