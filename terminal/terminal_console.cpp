// The console on the real terminal. The cell screen is kept in memory (by
// CellConsole) and sent to the terminal when the program waits for a key or
// asks for it, changed cells only, so that a screen goes out in one batch.
// Signals only set flags here; the key loop acts on them, where it is safe to
// unwind, suspend or redraw. A terminating signal makes the program's
// termination request, which a blocked printer heeds too; a second one ends
// the program at once, the terminal restored by the bytes kept for crashes.
#include "terminal/terminal_console.h"

#define NCURSES_NOMACROS  // the library's functions, not its macros (move, clear, ...)
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/termination.h"
#include "terminal/cp437_narrow.h"
#include "terminal/key_decoding.h"
#include "terminal/terminal_check.h"

namespace orviks {

namespace {

constexpr int kKeyWaitMs = 100;       // a key wait wakes this often to look at the signals
constexpr int kEscapeDelayMs = 25;    // how long an Esc waits for the rest of a sequence
constexpr int kSequenceByteMs = 10;   // the wait for each further byte of a started sequence
constexpr int kQuickErrorsForGone = 50;

volatile sig_atomic_t g_suspend_requested = 0;
volatile sig_atomic_t g_resumed = 0;

TerminalConsole* g_live_console = nullptr;
SCREEN* g_screen = nullptr;

// What a crash needs to give the terminal back without the curses library:
// the modes from before start-up and the bytes that leave the full-screen mode.
termios g_saved_modes{};
bool g_have_saved_modes = false;
char g_reset_bytes[256];
size_t g_reset_length = 0;

// Gives the terminal back with async-signal-safe calls only.
void restore_terminal_from_handler() {
    if (g_reset_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, g_reset_bytes, g_reset_length);
        (void)ignored;
    }
    if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

// The first terminating signal asks the program to end; a second one, while
// the first is still being acted on, ends it at once.
extern "C" void on_terminate(int signal_number) {
    if (termination_requested()) {
        restore_terminal_from_handler();
        _exit(128 + signal_number);
    }
    request_termination(signal_number);
}
extern "C" void on_suspend(int) { g_suspend_requested = 1; }
extern "C" void on_continue(int) { g_resumed = 1; }
extern "C" void on_crash(int signal_number) {
    restore_terminal_from_handler();
    raise(signal_number);  // the handler was reset: delivered on return, as if never caught
}

struct HandledSignal {
    int number;
    void (*handler)(int);
    unsigned flags;
    bool keep_if_ignored;  // a signal ignored at start-up (nohup, say) stays ignored
};

// Every signal whose default would end the program, bar the crashes: none
// restarts an interrupted call, so that a blocked write or wait returns and
// looks at the termination request. A broken pipe and a file grown past its
// limit are ignored, to come back as the errors of the writes.
const HandledSignal kHandledSignals[] = {
    {SIGINT, on_terminate, 0, true},
    {SIGTERM, on_terminate, 0, true},
    {SIGHUP, on_terminate, 0, true},
    {SIGQUIT, on_terminate, 0, true},
    {SIGUSR1, on_terminate, 0, true},
    {SIGUSR2, on_terminate, 0, true},
    {SIGALRM, on_terminate, 0, true},
    {SIGXCPU, on_terminate, 0, true},
    {SIGSYS, on_terminate, 0, true},
    {SIGTRAP, on_terminate, 0, true},
    {SIGVTALRM, on_terminate, 0, true},
    {SIGPROF, on_terminate, 0, true},
    {SIGPIPE, SIG_IGN, 0, false},
    {SIGXFSZ, SIG_IGN, 0, false},
    {SIGTSTP, on_suspend, 0, true},
    {SIGCONT, on_continue, SA_RESTART, false},
    {SIGSEGV, on_crash, SA_RESETHAND, false},
    {SIGBUS, on_crash, SA_RESETHAND, false},
    {SIGFPE, on_crash, SA_RESETHAND, false},
    {SIGILL, on_crash, SA_RESETHAND, false},
    {SIGABRT, on_crash, SA_RESETHAND, false},
};
const int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
struct sigaction g_previous_actions[kHandledCount];
bool g_installed[kHandledCount] = {};

void install_signal_handlers() {
    clear_termination_request();
    g_suspend_requested = 0;
    g_resumed = 0;
    // While one terminating signal is handled the others wait, so that of two
    // at once the second always finds the first one's request.
    sigset_t terminating;
    sigemptyset(&terminating);
    for (const HandledSignal& handled : kHandledSignals)
        if (handled.handler == on_terminate) sigaddset(&terminating, handled.number);
    for (int i = 0; i < kHandledCount; ++i) {
        const HandledSignal& handled = kHandledSignals[i];
        struct sigaction previous {};
        sigaction(handled.number, nullptr, &previous);
        if (handled.keep_if_ignored && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = handled.handler;
        action.sa_flags = static_cast<int>(handled.flags);
        if (handled.handler == on_terminate) action.sa_mask = terminating;
        else sigemptyset(&action.sa_mask);
        sigaction(handled.number, &action, &g_previous_actions[i]);
        g_installed[i] = true;
    }
}

void remove_signal_handlers() {
    for (int i = 0; i < kHandledCount; ++i) {
        if (!g_installed[i]) continue;
        sigaction(kHandledSignals[i].number, &g_previous_actions[i], nullptr);
        g_installed[i] = false;
    }
}

// A string capability of the terminal description; null when it has none.
const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0')
        return nullptr;
    return value;
}

void append_reset_bytes(size_t& length, const char* value) {
    if (value == nullptr) return;
    const size_t added = std::strlen(value);
    if (length + added > sizeof g_reset_bytes) return;
    std::memcpy(g_reset_bytes + length, value, added);
    length += added;
}

constexpr const char* kTooSmallNoticeRest =
    " is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit";

// Writes text from the top left of the window, broken at blanks into lines of
// its width (a word longer than a line is cut), as many lines as fit.
void draw_wrapped(std::string_view text) {
    const size_t width = static_cast<size_t>(std::max(getmaxx(stdscr), 1));
    const int rows = getmaxy(stdscr);
    for (int row = 0; row < rows && !text.empty(); ++row) {
        size_t end = text.size();
        if (end > width) {
            end = text.rfind(' ', width);
            if (end == std::string_view::npos || end == 0) end = width;
        }
        mvwaddnstr(stdscr, row, 0, text.data(), static_cast<int>(end));
        text.remove_prefix(end);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
}

void restore_live_console() {
    if (g_live_console != nullptr) g_live_console->restore();
}

std::terminate_handler g_previous_terminate = nullptr;
void terminate_restoring() {
    restore_live_console();
    if (g_previous_terminate != nullptr) g_previous_terminate();
    std::abort();
}

void register_last_resorts() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(restore_live_console);
    g_previous_terminate = std::set_terminate(terminate_restoring);
}

// Glyphs of the 256 cell bytes for a UTF-8 terminal; a glyph the locale does
// not show one column wide falls back to its ASCII look-alike.
wchar_t g_wide_glyphs[256];
void build_wide_glyphs() {
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        wchar_t glyph = static_cast<wchar_t>(cp437_glyph(b));
        if (wcwidth(glyph) != 1) {
            const NarrowGlyph narrow = cp437_narrow_glyph(b);
            glyph = narrow.line_drawing ? L'+' : static_cast<wchar_t>(narrow.code);
        }
        g_wide_glyphs[byte] = glyph;
    }
}

}  // namespace

std::string terminal_too_small_notice(int columns, int rows) {
    return std::to_string(columns) + "x" + std::to_string(rows) + kTooSmallNoticeRest;
}

TerminalConsole::TerminalConsole() {
    if (g_live_console != nullptr)
        throw std::logic_error("the terminal is already in use by another console");
    if (const std::optional<std::string> refusal = terminal_refusal())
        throw std::runtime_error(*refusal);

    // The character set of the user's locale decides between the Unicode
    // glyphs and the narrow stand-ins; nothing else of the locale is taken.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    build_wide_glyphs();

    g_have_saved_modes = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
    install_signal_handlers();

    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        remove_signal_handlers();
        throw std::runtime_error(terminal_refusal().value_or(
            "the terminal could not be started (TERM=" +
            std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")"));
    }
    set_term(g_screen);
    cbreak();  // Ctrl+C, Ctrl+Z and Ctrl+\ stay signals
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    wtimeout(stdscr, kKeyWaitMs);
    // Ctrl+S and Ctrl+Q would stop and start the output; as keys they do nothing.
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        def_prog_mode();
    }
    // The keypad Enter of terminals whose description lacks it.
    define_key("\033OM", KEY_ENTER);

    if (has_colors() && start_color() == OK) {
        depth_ = COLORS >= 16 ? ColourDepth::sixteen : ColourDepth::eight;
        // Pair 0 is light grey on black, the normal attribute, where the
        // library allows; blank space beyond the 80 x 25 screen shows the same.
        pair_zero_is_normal_ = assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK;
    }

    alternate_screen_ = capability("smcup") != nullptr;
    keep_crash_reset_bytes();

    g_live_console = this;
    active_ = true;
    register_last_resorts();
    werase(stdscr);
}

TerminalConsole::~TerminalConsole() { restore(); }

// The bytes a crash sends: normal attributes, the cursor, the keypad and the
// normal screen; a terminal without an alternate screen is cleared instead and
// the cursor put at its bottom left, as restore() leaves it. Kept again after
// a resize, since the bottom row moves.
void TerminalConsole::keep_crash_reset_bytes() {
    g_reset_length = 0;  // a signal meanwhile sends nothing rather than half
    std::atomic_signal_fence(std::memory_order_seq_cst);
    size_t length = 0;
    append_reset_bytes(length, capability("sgr0"));
    append_reset_bytes(length, capability("cnorm"));
    append_reset_bytes(length, capability("rmkx"));
    if (alternate_screen_) {
        append_reset_bytes(length, capability("rmcup"));
    } else {
        append_reset_bytes(length, capability("clear"));
        if (const char* cup = capability("cup"))
            append_reset_bytes(length, tiparm(cup, std::max(getmaxy(stdscr), 1) - 1, 0));
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_reset_length = length;
}

void TerminalConsole::restore() {
    if (!active_) return;
    active_ = false;
    // Without an alternate screen the frame would stay, under the shell's
    // prompt; the library leaves the cursor at the bottom left.
    if (!alternate_screen_) {
        wclear(stdscr);
        wrefresh(stdscr);
    }
    endwin();
    std::fflush(stdout);
    delscreen(g_screen);
    g_screen = nullptr;
    remove_signal_handlers();
    g_reset_length = 0;
    g_live_console = nullptr;
}

void TerminalConsole::bell() {
    if (active_) beep();
}

bool TerminalConsole::large_enough() const {
    return getmaxy(stdscr) >= kScreenRows && getmaxx(stdscr) >= kScreenColumns;
}

short TerminalConsole::colour_pair(int foreground, int background) {
    if (depth_ == ColourDepth::none) return 0;
    if (pair_zero_is_normal_ && foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
    short& pair = pairs_[foreground][background];
    if (pair != 0) return pair;
    if (next_pair_ >= COLOR_PAIRS || init_pair(next_pair_, static_cast<short>(foreground),
                                               static_cast<short>(background)) != OK)
        return 0;  // out of pairs: the normal colours rather than none at all
    pair = next_pair_++;
    return pair;
}

void TerminalConsole::draw_cell(int row, int column, const Cell& cell) {
    const CursesLook look = curses_look(cell.attribute, depth_);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
    if (look.reverse) attributes |= A_REVERSE;
    const short pair = colour_pair(look.foreground, look.background);
    if (utf8_) {
        const wchar_t text[2] = {g_wide_glyphs[cell.character], L'\0'};
        cchar_t wide{};
        setcchar(&wide, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, row - 1, column - 1, &wide);
    } else {
        const NarrowGlyph glyph = cp437_narrow_glyph(cell.character);
        const chtype character = glyph.line_drawing
                                     ? NCURSES_ACS(glyph.code)
                                     : static_cast<chtype>(static_cast<unsigned char>(glyph.code));
        mvwaddch(stdscr, row - 1, column - 1, character | attributes | COLOR_PAIR(pair));
    }
}

void TerminalConsole::show_too_small_notice() {
    if (!too_small_shown_) {
        werase(stdscr);
        wattrset(stdscr, A_NORMAL);
        draw_wrapped(terminal_too_small_notice(getmaxx(stdscr), getmaxy(stdscr)));
        too_small_shown_ = true;
        drawn_valid_ = false;
    }
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
}

void TerminalConsole::present() {
    if (!active_) return;
    if (!large_enough()) {
        show_too_small_notice();
        return;
    }
    if (too_small_shown_) {
        too_small_shown_ = false;
        werase(stdscr);
        drawn_valid_ = false;
    }
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = cells_.at(row, column);
            if (drawn_valid_ && drawn_.at(row, column) == cell) continue;
            draw_cell(row, column, cell);
        }
    drawn_ = cells_;
    drawn_valid_ = true;
    wmove(stdscr, cells_.cursor_row() - 1, cells_.cursor_column() - 1);
    wrefresh(stdscr);
}

void TerminalConsole::redraw_all() {
    clearok(curscr, TRUE);
    werase(stdscr);
    drawn_valid_ = false;
    too_small_shown_ = false;
    present();
}

void TerminalConsole::suspend() {
    endwin();  // the terminal as the shell wants it while stopped
    struct sigaction ours {};
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGTSTP, &default_action, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stopped here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    g_resumed = 0;
    redraw_all();  // the refresh takes the terminal back
}

void TerminalConsole::handle_signals() {
    if (termination_requested()) throw ConsoleInterrupted{termination_signal()};
    if (g_suspend_requested != 0) {
        g_suspend_requested = 0;
        suspend();
    }
    if (g_resumed != 0) {
        g_resumed = 0;
        redraw_all();
    }
}

// The terminal is gone when its input hangs up, or when a wait for a key
// keeps failing at once instead of after the wait (input at its end).
bool TerminalConsole::input_gone() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return true;
    return quick_errors_ >= kQuickErrorsForGone;
}

void TerminalConsole::queue(const std::vector<int>& codes) {
    pending_.insert(pending_.end(), codes.begin(), codes.end());
}

// A typed character (pasted text arrives as these too): its codes, or the
// bell for one that has none, so that nothing typed vanishes unseen.
void TerminalConsole::take_character(char32_t character) {
    const PcCodes codes = decode_character(with_waiting_accent(character));
    if (codes.empty())
        bell();
    else
        queue(codes);
}

char32_t TerminalConsole::with_waiting_accent(char32_t letter) {
    const bool ascii_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!ascii_letter) return letter;
    wtimeout(stdscr, 0);
    wint_t next = 0;
    const int kind = wget_wch(stdscr, &next);
    wtimeout(stdscr, kKeyWaitMs);
    if (kind == ERR) return letter;
    if (kind == KEY_CODE_YES) {
        ungetch(static_cast<int>(next));
        return letter;
    }
    if (const auto accented = letter_with_accent(letter, static_cast<char32_t>(next))) return *accented;
    unget_wch(static_cast<wchar_t>(next));
    return letter;
}

// A function key code; one the library made up for a key of the terminal
// description's own (its extended capabilities) is known by its sequence.
PcCodes TerminalConsole::decode_key_code(int key) {
    PcCodes codes = decode_function_key(key);
    if (!codes.empty()) return codes;
    char* sequence = keybound(key, 0);
    if (sequence == nullptr) return codes;
    if (sequence[0] == '\033') codes = decode_escape_sequence(sequence + 1);
    std::free(sequence);
    return codes;
}

// An Esc that the library handed over by itself: Esc alone, or the start of a
// sequence it did not know ("[" or "O" and the rest). Any other key that
// follows at once is a key of its own, after the Esc.
void TerminalConsole::read_escape() {
    std::string sequence;
    // The library has already waited for more after the Esc; what belongs to
    // it is there at once.
    wtimeout(stdscr, 0);
    for (;;) {
        wint_t next = 0;
        const int kind = wget_wch(stdscr, &next);
        if (kind == ERR) break;
        if (kind == KEY_CODE_YES) {
            ungetch(static_cast<int>(next));
            break;
        }
        const bool sequence_byte =
            sequence.empty() ? (next == '[' || next == 'O') : (next >= 0x20 && next < 0x7F);
        if (!sequence_byte) {
            unget_wch(static_cast<wchar_t>(next));
            break;
        }
        sequence += static_cast<char>(next);
        if (escape_sequence_complete(sequence) || sequence.size() >= 16) break;
        wtimeout(stdscr, kSequenceByteMs);
    }
    wtimeout(stdscr, kKeyWaitMs);
    if (sequence.empty())
        queue({27});
    else
        queue(decode_escape_sequence(sequence));
}

int TerminalConsole::read_key() {
    if (!active_) throw std::logic_error("a key was asked for after the terminal was restored");
    // A request made while the program was busy (printing, say) ends it at
    // the first key read after, before any key is handed out.
    if (termination_requested()) throw ConsoleInterrupted{termination_signal()};
    if (pending_.empty()) {
        present();
        while (pending_.empty()) {
            handle_signals();
            wint_t key = 0;
            const auto started = std::chrono::steady_clock::now();
            const int kind = wget_wch(stdscr, &key);
            if (kind == ERR) {
                const auto waited = std::chrono::steady_clock::now() - started;
                if (waited < std::chrono::milliseconds(kKeyWaitMs / 4))
                    ++quick_errors_;
                else
                    quick_errors_ = 0;
                if (!termination_requested() && input_gone()) throw ConsoleInterrupted{SIGHUP};
                continue;
            }
            quick_errors_ = 0;
            if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
                too_small_shown_ = false;
                keep_crash_reset_bytes();
                redraw_all();  // or the notice, with the new size, while too small
                continue;
            }
            if (!large_enough()) continue;  // no key acts while the screen cannot be shown
            if (kind == KEY_CODE_YES)
                queue(decode_key_code(static_cast<int>(key)));
            else if (key == 27)
                read_escape();
            else
                take_character(static_cast<char32_t>(key));
        }
    }
    const int code = pending_.front();
    pending_.pop_front();
    return code;
}

}  // namespace orviks
