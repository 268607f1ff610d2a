// The console on the real terminal, over the curses library: it draws the
// 25 x 80 cell screen at the top left, reads keys as PC key codes, rings the
// bell, copes with a resize, and hands the terminal back as it found it on
// every way out.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/clock.h"
#include "screen/console.h"
#include "terminal/attribute_look.h"
#include "terminal/key_decoding.h"

namespace orviks {

// The notice shown instead of the screen while the terminal is too small,
// saying the size it has now: "80x24 is too small: ORVIKS needs 80x25. Resize,
// or press Ctrl+C to quit".
std::string terminal_too_small_notice(int columns, int rows);

class TerminalConsole : public CellConsole {
public:
    // Takes the terminal (standard input and output), or throws
    // std::runtime_error with the message of terminal_refusal() when it cannot
    // be used. Only one may exist at a time.
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Hands the terminal back: normal modes, the normal screen, the cursor. A
    // terminal without an alternate screen is cleared, the cursor left at its
    // bottom left. Safe to call more than once; after it the console draws and
    // reads nothing.
    void restore();

    void bell() override;
    void present() override;
    // Sends the screen, then waits for a key. Throws ConsoleInterrupted when
    // a terminating signal (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, ...)
    // arrived since the console started, or the terminal went away.
    int read_key() override;

    std::string today_yymmdd() const override { return clock_.today_yymmdd(); }
    std::string time_of_day_hhmmsshh() const override { return clock_.time_of_day_hhmmsshh(); }

private:
    bool large_enough() const;
    void draw_cell(int row, int column, const Cell& cell);
    short colour_pair(int foreground, int background);
    void show_too_small_notice();
    void redraw_all();
    void keep_crash_reset_bytes();
    void take_character(char32_t character);
    // The letter with the combining accent that already waits after it (as
    // pasted text in decomposed form brings it), when the code page holds
    // that letter; otherwise the letter, and what waits stays for the next read.
    char32_t with_waiting_accent(char32_t letter);
    void handle_signals();
    void suspend();
    // Reads what follows an Esc and turns it into PC codes, queueing them.
    void read_escape();
    PcCodes decode_key_code(int key);
    void queue(const std::vector<int>& codes);
    bool input_gone();

    SystemClock clock_;
    bool active_ = false;
    bool utf8_ = false;
    bool alternate_screen_ = false;  // the terminal has one (linux and vt100 have not)
    ColourDepth depth_ = ColourDepth::none;
    bool pair_zero_is_normal_ = false;
    short pairs_[16][8] = {};
    short next_pair_ = 1;

    CellScreen drawn_;        // what the terminal shows now
    bool drawn_valid_ = false;
    bool too_small_shown_ = false;
    std::deque<int> pending_;  // codes still to hand out (the scan code of an extended key)
    int quick_errors_ = 0;
};

}  // namespace orviks
